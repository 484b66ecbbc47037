#pragma once
// The names of the program's windows (forms). A window registers itself
// under its name when it loads; the others find it by the same name, which
// compares without regard to case ("frm_Archiv" is found as "FRM_ARCHIV").
// Every lookup of a window uses these constants.

#include <QString>

namespace tvx::commands {

inline const QString kMainWindow = QStringLiteral("frm_Main");
inline const QString kArchiveWindow = QStringLiteral("frm_Archiv");
inline const QString kHitlistWindow = QStringLiteral("frm_Hitlist");
inline const QString kImageWindow = QStringLiteral("frm_Image");
inline const QString kThumbnailWindow = QStringLiteral("frm_MiniPics");
inline const QString kSearchWindow = QStringLiteral("frm_Search");
inline const QString kOpenArchiveWindow = QStringLiteral("frm_OpenArchiv");
inline const QString kPasswordWindow = QStringLiteral("frm_GetPassword");
inline const QString kPopUpWindow = QStringLiteral("frm_PopUp");
inline const QString kAscentWindow = QStringLiteral("frm_Ascent");
inline const QString kMemoWindow = QStringLiteral("frm_Memo");
inline const QString kFulltextWindow = QStringLiteral("frm_Fulltext");
inline const QString kExtSearchWindow = QStringLiteral("frm_ExtSearch");
inline const QString kCopyOptionWindow = QStringLiteral("frm_CopyOption");
inline const QString kImageInfoWindow = QStringLiteral("frm_ImageInfo");
inline const QString kSettingsWindow = QStringLiteral("frm_Settings");
inline const QString kLanguageWindow = QStringLiteral("frm_Sprachen");
inline const QString kBackgroundWindow = QStringLiteral("frm_Background");
inline const QString kWaitWindow = QStringLiteral("frm_Wait");
inline const QString kInputBoxWindow = QStringLiteral("frm_InputBox");
inline const QString kAboutWindow = QStringLiteral("frmAbout");

inline const QString kResetPositionsWindow = QStringLiteral("frm_sos");

} // namespace tvx::commands
