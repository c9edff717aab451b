# Packed builds of the Windows build scripts, so that a new machine need not build Qt and
# the libraries from source. Sourced by scripts/build-qt-windows and scripts/build-windows.
#
# A packed build is KEY.tar.xz in the folder $TQ520_BUILD_CACHES names, else in
# ../shared/cache beside the work tree; KEY is the script's own cache key (the name of
# its cache folder), so a file is used only for exactly the build it was made for. It
# holds either the folder KEY/ itself or that folder's content.
#
# The builds name their own folder inside some files (pkg-config files, CMake packages,
# Qt's toolchain file). Unpacked into another folder than the one they were made in,
# those names are rewritten to the new folder, so the unpacked build works wherever the
# cache is ($XDG_CACHE_HOME).

build_cache_folder() {
  realpath -m "${TQ520_BUILD_CACHES:-$root/../shared/cache}"
}

# unpack_build_cache KEY TARGET: unpacks KEY.tar.xz into the folder TARGET (which must
# not exist yet). Returns 1, leaving nothing behind, when there is no such file or it
# cannot be unpacked.
unpack_build_cache() {
  local key=$1 target=$2
  local archive
  archive=$(build_cache_folder)/$key.tar.xz
  [ -f "$archive" ] || return 1
  [ ! -e "$target" ] || { echo "build-cache: $target is there already" >&2; return 1; }
  mkdir -p "$(dirname "$target")"
  local tmp
  tmp=$(mktemp -d "$(dirname "$target")/.unpacking-$key.XXXXXX")
  chmod u=rwx,go=rx "$tmp"
  if ! tar -xJf "$archive" -C "$tmp"; then
    echo "build-cache: $archive could not be unpacked" >&2
    rm -rf "$tmp"
    return 1
  fi
  if [ -d "$tmp/$key" ] && [ "$(ls -A "$tmp")" = "$key" ]; then
    mv "$tmp/$key" "$target"
    rmdir "$tmp"
  else
    mv "$tmp" "$target"
  fi
  rewrite_build_folder "$key" "$target" || { rm -rf "$target"; return 1; }
  echo "build-cache: unpacked $archive into $target" >&2
}

# rewrite_build_folder KEY TARGET: in the text files under TARGET, every absolute path of
# a folder named KEY under a tq520 cache (the folder the build was made in) becomes
# TARGET.
rewrite_build_folder() {
  python3 - "$1" "$2" <<'PY'
import os, re, sys
key, target = sys.argv[1], os.path.abspath(sys.argv[2])
pattern = re.compile(rb"/[^\s\"'=:;,()<>]*/tq520/" + re.escape(key.encode()) + rb"(?![^/\s\"'=:;,()<>])")
new = target.encode()
changed = 0
for folder, _, files in os.walk(target):
    for name in files:
        path = os.path.join(folder, name)
        if os.path.islink(path):
            continue
        with open(path, "rb") as f:
            data = f.read()
        if b"\0" in data[:8192] or b"/tq520/" not in data:
            continue  # a binary file, or one that names no folder
        out = pattern.sub(lambda m: new, data)
        if out != data:
            with open(path, "wb") as f:
                f.write(out)
            changed += 1
print(f"build-cache: {changed} files name {target}", file=sys.stderr)
PY
}
