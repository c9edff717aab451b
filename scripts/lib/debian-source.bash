# Fetches source packages of the installed Debian release with apt-get source, from the
# machine's own package sources, without changing the system's apt setup. Sourced by the
# Windows build scripts.

# The machine's own Debian package sources as source-package entries, in an apt
# configuration of their own under DIR. Only the distribution's archives are taken
# (suites named after this release).
debian_source_entries() {
  local apt=$1 codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { echo "debian-source: no release name in /etc/os-release" >&2; return 1; }
  mkdir -p "$apt/parts" "$apt/lists/partial"
  : >"$apt/sources.list"
  local f
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$f" ] || continue
    # deb [options] URI SUITE COMPONENTS...
    awk -v rel="$codename" '
      $1 == "deb" {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        if (index($(i + 1), rel) == 1) { sub(/^deb/, "deb-src"); print }
      }' "$f" >>"$apt/sources.list"
  done
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    # Stanzas separated by blank lines; those of type deb for this release, enabled.
    awk -v rel="$codename" '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && enabled != "no" && suites ~ ("(^| )" rel)) {
          print "Types: deb-src"; printf "%s", body; print ""
        }
        types = ""; suites = ""; enabled = ""; body = ""
      }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { types = $0; sub(/^Types:[ \t]*/, "", types); next }
      /^Suites:/ { suites = $0; sub(/^Suites:[ \t]*/, "", suites) }
      /^Enabled:/ { enabled = tolower($2) }
      { body = body $0 "\n" }
      END { flush() }' "$f" >"$apt/parts/$(basename "$f")"
  done
}

# fetch_debian_source PACKAGE VERSION DIR
# Fetches and unpacks Debian's source package PACKAGE=VERSION (with Debian's patches)
# into DIR, and prints the folder it unpacked to.
fetch_debian_source() {
  local package=$1 version=$2 dir=$3 apt=$3.apt
  rm -rf "$apt" "$dir"
  debian_source_entries "$apt"
  local options=(
    -o Dir::Etc::SourceList="$apt/sources.list" -o Dir::Etc::SourceParts="$apt/parts"
    -o Dir::State::Lists="$apt/lists" -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=
    -o APT::Sandbox::User=root -o Debug::NoLocking=1 -qq
  )
  apt-get "${options[@]}" update >&2 || true
  mkdir -p "$dir"
  (cd "$dir" && apt-get "${options[@]}" source "$package=$version" >/dev/null)
  rm -rf "$apt"
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n 1
}
