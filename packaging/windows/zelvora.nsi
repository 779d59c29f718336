; The Windows installer: zelvora.exe and zelvora-cli.exe under Program Files,
; a Start menu shortcut and an uninstaller that the system lists, all in
; Turkish. makensis gets VERSION, PROGRAMS (the folder of the two programs),
; ICON (the application icon file), LICENSE (the licence with Windows line
; ends) and OUTFILE from the build, and reads this file as UTF-8.
Unicode true
!include "MUI2.nsh"
!include "FileFunc.nsh"

Name "Zelvora"
BrandingText "Zelvora ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Zelvora"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvora"
; The installer and the uninstaller show the application icon too.
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"

; Zelvora is free software: the licence is shown, and nobody has to accept
; anything to install it.
!define MUI_PAGE_HEADER_TEXT "Lisans"
!define MUI_PAGE_HEADER_SUBTEXT "Lütfen Zelvora'yı kurmadan önce lisansını okuyunuz."
!define MUI_LICENSEPAGE_TEXT_TOP "Zelvora özgür yazılımdır ve MIT lisansıyla dağıtılır:"
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Bu lisansla Zelvora'yı kullanabilir, kopyalayabilir, değiştirebilir ve dağıtabilirsiniz."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
; The texts below stand for those of NSIS's Turkish language file that have
; typing errors.
!define MUI_PAGE_HEADER_SUBTEXT "Zelvora'yı kurmak istediğiniz klasörü seçiniz."
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_TEXT "Zelvora bilgisayarınıza yüklendi.$\r$\n$\r$\nLütfen 'Bitir'e basarak kurulumu sonlandırın."
!insertmacro MUI_PAGE_FINISH
!define MUI_PAGE_HEADER_SUBTEXT "Zelvora bilgisayarınızdan kaldırılacak."
!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_PAGE_HEADER_SUBTEXT "Lütfen Zelvora kaldırılırken bekleyiniz."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Kaldırma işlemi tamamlandı"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Zelvora bilgisayarınızdan kaldırıldı."
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Turkish"

; The installer's own version resource, with the licence as its SPDX name.
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_TURKISH} "ProductName" "Zelvora"
VIAddVersionKey /LANG=${LANG_TURKISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_TURKISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_TURKISH} "FileDescription" "Zelvora Kurulumu"
VIAddVersionKey /LANG=${LANG_TURKISH} "CompanyName" "The Zelvora developers"
VIAddVersionKey /LANG=${LANG_TURKISH} "LegalCopyright" "© 2026 The Zelvora developers"
VIAddVersionKey /LANG=${LANG_TURKISH} "License" "MIT"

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
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Zelvora developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\zelvora.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\kaldir.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\kaldir.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the installed files take, in KiB, as the system lists it.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"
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
