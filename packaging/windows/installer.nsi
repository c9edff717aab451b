; The Windows installer of the TQ520 Configurator, built on Linux with NSIS's makensis by
; scripts/package-windows --installer from the same folder the zip holds:
;
;   makensis -DVERSION=1.0.0 -DSTAGE=<folder> -DOUT=<setup.exe> -DICON=<tq520.ico>
;            -DSIZE_KB=<size> -DUNFILES=<Delete lines of STAGE's top files> installer.nsi
;
; It installs for the current user, without administrator rights, into
; %LOCALAPPDATA%\Programs\TQ520, adds a Start-menu entry and registers its uninstaller for
; the user. Beside the program it writes tq520-installed.txt: the marker by which the
; configurator knows it is installed and keeps the configurations and MASTER in
; Documents\TQ520 and its settings in %APPDATA%\TQ520, where neither an update nor the
; uninstaller touches them.

; A 64-bit installer for the 64-bit programs (Unicode; it also runs where Windows has no
; 32-bit subsystem, and under a 64-bit-only Wine).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define PRODUCT "TQ520 Configurator"
!define PUBLISHER "Norvane"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\TQ520"
!define LINK "$SMPROGRAMS\${PRODUCT}.lnk"
!define MARKER "tq520-installed.txt"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUT}"
InstallDir "$LOCALAPPDATA\Programs\TQ520"
; An update goes where the last installation went.
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
Icon "${ICON}"
UninstallIcon "${ICON}"
ShowInstDetails show
ShowUninstDetails show
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "${PUBLISHER}"

DirText "Setup installs ${PRODUCT} ${VERSION} for you alone; no administrator rights are needed. \
Your configurations are kept in Documents\TQ520 and your settings in %APPDATA%\TQ520, apart from \
the program: installing a newer version over this one keeps them."
UninstallText "This removes ${PRODUCT} from your computer. Your configurations in \
Documents\TQ520 and your settings in %APPDATA%\TQ520 are kept."

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  ; What an older version installed goes first (its DLLs and plugins may have other
  ; names); the user's data never lies here.
  Delete "$INSTDIR\*.dll"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\LICENSES"
  RMDir /r "$INSTDIR\examples"
  File /r "${STAGE}/*"
  SetOutPath "$INSTDIR"
  FileOpen $0 "$INSTDIR\${MARKER}" w
  FileWrite $0 "Installed by the ${PRODUCT} ${VERSION} setup. While this file is here, the$\r$\n"
  FileWrite $0 "configurator keeps its configurations and MASTER in Documents\TQ520 and its$\r$\n"
  FileWrite $0 "settings in %APPDATA%\TQ520, not in this folder.$\r$\n"
  FileClose $0
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "${LINK}" "$INSTDIR\tq520-configurator.exe" "" "$INSTDIR\tq520-configurator.exe" 0 \
    SW_SHOWNORMAL "" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\tq520-configurator.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "${LINK}"
  !include "${UNFILES}"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\LICENSES"
  RMDir /r "$INSTDIR\LANGUAGE"
  RMDir /r "$INSTDIR\examples"
  Delete "$INSTDIR\${MARKER}"
  Delete "$INSTDIR\uninstall.exe"
  ; Only an empty folder is removed: anything the user put there stays.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINST_KEY}"
  DetailPrint "Your configurations in $DOCUMENTS\TQ520 and your settings in $APPDATA\TQ520 are kept."
  MessageBox MB_OK|MB_ICONINFORMATION "${PRODUCT} has been removed.$\r$\n$\r$\nYour configurations in \
$DOCUMENTS\TQ520 and your settings in $APPDATA\TQ520 are kept; delete those folders yourself if you \
no longer need them." /SD IDOK
SectionEnd
