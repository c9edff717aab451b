#!/usr/bin/env python3
"""Writes the LICENSES folder of the Windows programs' folder.

    windows-licenses.py DEST

One file per component the programs ship or link, each naming the files it is in, its
version and where its source is, followed by its copyright and licence as the Debian
package it was built from states them (/usr/share/doc/PACKAGE/copyright). The licence
texts those files name by their path under /usr/share/common-licenses are copied into
DEST/texts. Every text is written with CRLF line ends, for Windows' own editors.
Fails when a copyright file or a licence text is missing, so no zip goes out without them.
"""
import pathlib
import re
import subprocess
import sys

DOC = pathlib.Path("/usr/share/doc")
COMMON = pathlib.Path("/usr/share/common-licenses")


def source_version(package):
    out = subprocess.run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}", package],
                         capture_output=True, text=True, check=True).stdout.split()
    return out[0], out[1]


def copyright_of(package):
    path = DOC / package / "copyright"
    if not path.is_file():
        sys.exit(f"windows-licenses: {path} is missing (scripts/setup installs {package})")
    return path.read_text(encoding="utf-8", errors="replace")


def paragraph(text, first_line):
    """The stand-alone licence paragraph of a Debian copyright file: first_line and the
    indented lines after it, with the format's " ." lines made empty again."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line == first_line and i + 1 < len(lines) and lines[i + 1].startswith(" "):
            body = []
            for l in lines[i + 1:]:
                if not l.startswith(" "):
                    break
                body.append("" if l.strip() == "." else l[1:])
            return "\n".join(body)
    sys.exit(f"windows-licenses: no paragraph '{first_line}' found")


def component(name, files, package, licence, extra="", copyright_package=None, text=None):
    src, version = source_version(package)
    head = [
        name,
        "=" * len(name),
        "",
        f"In: {files}",
        f"Version: {version} (Debian source package {src})",
        f"Licence: {licence}",
        "",
        "Built for Windows from this Debian source package as it is, only configured and compiled",
        "for Windows. The source: `apt-get source " + f"{src}={version}` on Debian,",
        f"https://sources.debian.org/src/{src}/{version}/ or",
        f"https://snapshot.debian.org/package/{src}/{version}/.",
    ]
    if extra:
        head += ["", extra.strip()]
    head += ["", "Licence texts named below by /usr/share/common-licenses/NAME are in texts\\NAME.txt.",
             "", "-" * 78, ""]
    body = text if text is not None else copyright_of(copyright_package or package)
    return "\n".join(head) + body


def main():
    dest = pathlib.Path(sys.argv[1])
    (dest / "texts").mkdir(parents=True, exist_ok=True)
    qt_src, qt_version = source_version("qt6-base-dev")
    build_script = pathlib.Path(__file__).resolve().parents[1] / "build-qt-windows"
    qt_options = "\n".join(sorted(set(re.findall(r"-D(?:FEATURE_\w+|BUILD_SHARED_LIBS)=\w+",
                                                    build_script.read_text()))))
    gcc_src, gcc_version = source_version("g++-mingw-w64-x86-64-posix")
    boost_dev = subprocess.run(["dpkg-query", "-W", "-f=${Depends}", "libboost-dev"],
                               capture_output=True, text=True, check=True).stdout
    boost_package = re.split(r"[ ,(]", boost_dev.strip())[0]
    files = {
        "Qt.txt": component(
            "Qt", "Qt6Core.dll, Qt6Gui.dll, Qt6Widgets.dll, Qt6Network.dll, platforms\\qwindows.dll, "
            "styles\\qwindowsvistastyle.dll", "qt6-base-dev",
            "GNU Lesser General Public License version 3 (texts\\LGPL-3.txt, with texts\\GPL-3.txt)",
            extra=f"""
The program uses Qt as these DLLs, unmodified, under the LGPL version 3. You may replace
them with your own build of Qt {qt_version.split('+')[0]} (or of a compatible Qt 6 version):
the programs load them from their own folder. The source of exactly these DLLs is
Debian's {qt_src} {qt_version} source package (above), with Debian's patches as
`apt-get source` applies them, configured with CMake for MinGW-w64 with
{qt_options}
(so with Qt's bundled zlib, PCRE2, HarfBuzz, FreeType, libjpeg, libpng and
double-conversion, whose notices follow). Qt's own releases: https://download.qt.io/.""",
            copyright_package="libqt6core6"),
        "Qt-translations.txt": component(
            "Qt's translations", "translations\\qtbase_it.qm, translations\\qtbase_de.qm",
            "qt6-translations-l10n", "as stated below (GPL / LGPL as Qt)"),
        "MinGW-w64-runtime.txt": component(
            "GCC's runtime libraries (MinGW-w64 build)", "libgcc_s_seh-1.dll, libstdc++-6.dll",
            "gcc-mingw-w64-base",
            "GNU General Public License version 3 with the GCC Runtime Library Exception, "
            "version 3.1 (both below)",
            extra=f"""
The GCC Runtime Library Exception allows these libraries to be shipped with programs
compiled by GCC under terms of the program's choice. Compiler: {gcc_src} {gcc_version}.""")
        + "\n\n" + component(
            "MinGW-w64 runtime", "libwinpthread-1.dll and the start-up code in every .exe",
            "mingw-w64-common", "as stated below (mostly MIT / ZPL and public domain)"),
        "pugixml.txt": component("pugixml", "linked into tq520-configurator.exe, tq520.exe, "
                                 "Ethernet_Update.exe", "libpugixml-dev", "MIT",
                                 copyright_package="libpugixml1v5"),
        "libxlsxwriter.txt": component("libxlsxwriter", "linked into tq520-configurator.exe, tq520.exe",
                                       "libxlsxwriter-dev", "BSD-2-Clause (and its bundled parts below)",
                                       copyright_package="libxlsxwriter4"),
        "liborcus.txt": component("liborcus", "linked into tq520-configurator.exe, tq520.exe",
                                  "liborcus-dev", "Mozilla Public License 2.0 (texts\\MPL-2.0.txt)",
                                  copyright_package="liborcus-0.17-0"),
        "ixion.txt": component("ixion", "linked into tq520-configurator.exe, tq520.exe", "libixion-dev",
                               "Mozilla Public License 2.0 (texts\\MPL-2.0.txt)",
                               copyright_package="libixion-0.17-0"),
        "mdds.txt": component("mdds", "compiled into tq520-configurator.exe, tq520.exe (headers)",
                              "libmdds-dev", "Mozilla Public License 2.0 (texts\\MPL-2.0.txt)"),
        "Boost.txt": component(
            "Boost", "Boost.Filesystem, Boost.System and Boost.DateTime, linked into "
            "tq520-configurator.exe, tq520.exe", boost_package, "Boost Software License 1.0 (below)",
            text=paragraph(copyright_of(boost_package), "License: BSL-1.0") + "\n"),
        "Nettle.txt": component("Nettle", "linked into tq520-configurator.exe, tq520.exe (AES, CMAC)",
                                "nettle-dev", "GNU LGPL version 3 or later, or GNU GPL version 2 or "
                                "later (texts\\LGPL-3.txt, texts\\GPL-2.txt, texts\\GPL-3.txt)",
                                copyright_package="libnettle8"),
        "zlib.txt": component("zlib", "linked into tq520-configurator.exe, tq520.exe",
                              "libz-mingw-w64-dev", "zlib licence (below)",
                              copyright_package="libz-mingw-w64"),
    }
    named = set()
    for name, text in files.items():
        (dest / name).write_bytes(text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8"))
        named |= set(re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.-]*[A-Za-z0-9])", text))
    # The licences the notices name, and the ones they name in words only.
    named |= {"GPL-2", "GPL-3", "LGPL-2.1", "LGPL-3", "MPL-2.0"}
    named.discard("NAME")  # the headers' own explanation
    for name in sorted(named):
        path = COMMON / name
        if not path.exists():
            sys.exit(f"windows-licenses: {path} is missing")
        text = path.resolve().read_text(encoding="utf-8", errors="replace")
        (dest / "texts" / f"{name}.txt").write_bytes(text.replace("\n", "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main()
