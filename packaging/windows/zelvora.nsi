; The Windows installer: zelvora.exe and zelvora-cli.exe under Program Files,
; a Start menu shortcut and an uninstaller that the system lists, all in
; Turkish. makensis gets VERSION, PROGRAMS (the folder of the two programs),
; ICON (the application icon file) and OUTFILE from the build.
Unicode true
!include "MUI2.nsh"

Name "Zelvora"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Zelvora"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvora"
; The installer and the uninstaller show the application icon too.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

Section "Zelvora"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${PROGRAMS}\zelvora.exe"
  File "${PROGRAMS}\zelvora-cli.exe"
  WriteUninstaller "$INSTDIR\kaldir.exe"
  CreateDirectory "$SMPROGRAMS\Zelvora"
  CreateShortcut "$SMPROGRAMS\Zelvora\Zelvora.lnk" "$INSTDIR\zelvora.exe" "" "$INSTDIR\zelvora.exe" 0

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Zelvora"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelvora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\kaldir.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\kaldir.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\zelvora.exe"
  Delete "$INSTDIR\zelvora-cli.exe"
  Delete "$INSTDIR\kaldir.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Zelvora\Zelvora.lnk"
  RMDir "$SMPROGRAMS\Zelvora"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
