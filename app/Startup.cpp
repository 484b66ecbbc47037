#include "app/Startup.h"

#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "archive/store/ArchiveStore.h"
#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "dde/ProgramDdeServer.h"
#include "pages/ImagingHandOver.h"
#include "search/HitList.h"
#include "services/components/FileTools.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramIdentity.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/about/frmAbout.h"
#include "windows/ascent/frm_Ascent.h"
#include "windows/background/frm_Background.h"
#include "windows/common/CachedIconStyle.h"
#include "windows/common/CloseDatabases.h"
#include "windows/common/ProgramMessage.h"
#include "windows/copyoption/frm_CopyOption.h"
#include "windows/extsearch/frm_ExtSearch.h"
#include "windows/fulltext/frm_Fulltext.h"
#include "windows/hitlist/frm_Hitlist.h"
#include "windows/image/frm_Image.h"
#include "windows/imageinfo/frm_ImageInfo.h"
#include "windows/language/frm_Sprachen.h"
#include "windows/main/frm_Main.h"
#include "windows/memo/frm_Memo.h"
#include "windows/popup/frm_PopUp.h"
#include "windows/search/frm_Search.h"
#include "windows/settings/frm_Settings.h"
#include "windows/thumbnails/frm_MiniPics.h"
#include "windows/wait/frm_Wait.h"

#include "platform/forms/FormRegistry.h"
#include "platform/vbrt/RuntimeError.h"

#include <QApplication>
#include <QDir>
#include <QSysInfo>

namespace tvx::app {
namespace {

const QString kDiverses = QStringLiteral("Diverses");

// Runs a step whose failure is only recorded, as the steps before the
// program folder is known are.
template <typename Step> void recordingErrors(Step step) {
    try {
        step();
    } catch (const vbrt::RuntimeError& e) {
        services::programState().ErrorIndication =
            services::PendingError{e.number(), QString::fromStdString(e.description())};
    }
}

QString computerName() {
    for (const char* name : {"ComputerName", "COMPUTERNAME"}) {
        QString value = qEnvironmentVariable(name);
        if (!value.isEmpty()) {
            return value;
        }
    }
    // Linux keeps the name where the original read its registry key.
    return QSysInfo::machineHostName();
}

} // namespace

QString Runtime_ErrorText(int number, const QString& description) {
    return QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(description);
}

bool Init_Program(const StartupEnvironment& environment) {
    services::ProgramState& s = services::programState();

    // The text-number switch, anywhere on the command line, in any case.
    s.ShowTextNumbers =
        environment.arguments.mid(1).join(u' ').toUpper().contains(QLatin1String("/NUMS"));

    // The program folder becomes the working directory.
    recordingErrors([&] {
        if (!QDir::setCurrent(environment.programFolder)) {
            throw vbrt::RuntimeError(vbrt::PathNotFound,
                                     "Path not found: " + environment.programFolder.toStdString());
        }
    });

    // Versions, the line break, the Asian fonts.
    s.VersionText =
        QStringLiteral("v%1.%2").arg(services::kVersionMajor).arg(services::kVersionMinor);
    s.LongVersionText = s.VersionText + QStringLiteral(".%1").arg(services::kVersionRevision);
    s.ExeNameText = services::kExeName + u' ';
    s.CrLf = QStringLiteral("\r\n");
    s.JapaneseFontName = QStringLiteral("ＭＳ Ｐゴシック");
    s.TraditionalChineseFontName = QStringLiteral("新細明體");
    s.SimplifiedChineseFontName = QStringLiteral("宋体");

    // The program folder's drive (its mount point here).
    recordingErrors(
        [&] { s.DefaultArchivDrive = services::fileTools().GetDrive(environment.programFolder); });

    // Nothing recorded so far counts.
    s.ErrorIndication.reset();

    // The program folder without a trailing separator ("" for the
    // root, so that "/" and the file name join to "/Torvanex2000.INI").
    QString folder = QDir::cleanPath(environment.programFolder);
    s.ProgramDir = folder == QLatin1String("/") ? QString() : folder;
    const QString iniName = services::kExeName + QStringLiteral(".INI");
    s.ProgramIniPath = s.ProgramDir + u'/' + iniName;

    // A missing program INI is created with the default language.
    if (!services::fileTools().FileExists(s.ProgramIniPath)) {
        services::iniAccess().WriteValue(kDiverses, QStringLiteral("Language"), QStringLiteral("2"),
                                         s.ProgramIniPath, 150);
    }

    // ReDirect names the folder of the INI used for the rest of the run.
    // Linux paths are case-sensitive, so the folder is taken as written;
    // a relative one is taken from the program folder.
    QString redirect = services::iniAccess().ReadText(kDiverses, QStringLiteral("ReDirect"),
                                                      QString(), s.ProgramIniPath);
    if (!redirect.isEmpty()) {
        if (QDir::isRelativePath(redirect)) {
            redirect = s.ProgramDir + u'/' + redirect;
        }
        if (!redirect.endsWith(u'/') && !redirect.endsWith(u'\\')) {
            redirect += u'/';
        }
        s.ProgramIniPath = redirect + iniName;
    }

    // The interface language; 4-6 start as English, so the Asian fonts
    // are not set at start-up. A value outside the nine languages is English.
    std::int32_t language = services::iniAccess().ReadInteger(kDiverses, QStringLiteral("Language"),
                                                              2, s.ProgramIniPath);
    if (language < 1 || language > 9 || (language >= 4 && language <= 6)) {
        language = 2;
    }
    s.CurrentLanguage = static_cast<std::int16_t>(language);

    // The imaging library speaks the interface language too.
    Set_ImagingLanguage(s.CurrentLanguage);

    // The vendor's web address, shown in the About box.
    s.VendorINet = services::iniAccess().ReadText(QStringLiteral("Vendor Specific"),
                                                  QStringLiteral("VendorINet"),
                                                  services::kDefaultVendorINet, s.ProgramIniPath);

    // This workstation and its user until a password names another.
    s.ComputerName = computerName();
    s.ArchiveUserPrefix = s.ComputerName + QStringLiteral("/Admin/");
    s.UserName = QStringLiteral("Admin");
    s.UserLevel = 99;

    // The first text lookups of the run: a missing language library
    // raises its run-time error here.
    s.RecordText = services::Get_Text(12236) + QStringLiteral(": ");
    s.OfText = u' ' + services::Get_Text(239) + u' ';
    s.SelectedText = QStringLiteral("   ") + services::Get_Text(12230) + u' ';
    s.FrontText = services::Get_Text(12472);
    s.BackText = services::Get_Text(12473);

    // An error recorded on the way is shown, and start-up is to end.
    if (s.ErrorIndication) {
        windows::Show_Message(s.ErrorIndication->description);
        windows::Close_Databases();
        return true;
    }
    return false;
}

void Set_ImagingLanguage(std::int16_t Language) {
    services::ProgramState& s = services::programState();
    const QString* font = nullptr;
    std::int16_t charSet = 0;
    switch (Language) {
    case 4:
        font = &s.JapaneseFontName;
        charSet = 128;
        break;
    case 5:
        font = &s.TraditionalChineseFontName;
        charSet = 136;
        break;
    case 6:
        font = &s.SimplifiedChineseFontName;
        charSet = 134;
        break;
    default:
        break;
    }
    if (font != nullptr) {
        s.LanguageFontName1 = *font;
        s.LanguageFontName2 = *font;
        s.LanguageCharSet = charSet;
        s.LanguageFontSize = 9;
    }
    pages::Pass_LanguageToImaging(Language, s.LanguageFontName1, s.LanguageFontName2,
                                  s.LanguageCharSet);
}

void Register_Windows(archive::ArchiveStore& store, search::HitList& hitList) {
    windows::registerHitlistWindow(store, hitList);
    windows::registerSearchWindow(store);
    windows::registerImageWindow(store);
    windows::registerThumbnailWindow(store);
    windows::registerPopupWindow(store);
    windows::registerSettingsWindow();
    windows::registerLanguageWindow();
    windows::registerWaitWindow();
    windows::registerImageInfoWindow();
    windows::registerCopyOptionWindow();
    windows::registerAboutWindow();
    windows::registerBackgroundWindow();
    windows::registerMemoWindow(store);
    windows::registerAscentWindow(store);
    windows::registerFulltextWindow(store);
    windows::registerExtSearchWindow(store);
}

windows::frm_Main& Show_MainWindow(archive::ArchiveStore& store, search::HitList& hitList) {
    services::ProgramState& s = services::programState();
    s.UserName = QStringLiteral("Guest");
    s.UserLevel = 60;
    Register_Windows(store, hitList);
    windows::CachedIconStyle::install();
    windows::frm_Main& main = forms::loadForm<windows::frm_Main>(store, hitList);
    main.show();
    return main;
}

int Main(QApplication& app) {
    // A desktop logout, kill or Ctrl+C ends the program as File > Exit does.
    // Caught from before other starts can find this one: a signal that comes
    // while the program is still starting waits in the pipe until the event
    // loop runs, and then ends it as any other.
    TerminationSignals ending;
    if (!ending.installed()) {
        qWarning("The program cannot catch the signals that end it.");
    }
    SingleInstance instance(services::kExeName);
    if (!instance.claim()) {
        return 0; // the running instance came to the front
    }

    StartupEnvironment environment{QApplication::applicationDirPath(), QApplication::arguments()};
    if (Init_Program(environment)) {
        windows::Show_Message(QStringLiteral("Internal Error #1 - Program execution terminates"));
        return 1;
    }

    // The open archive of the run and its hit list: the windows and the DDE
    // topic are handed them, and every window is gone before they go.
    archive::ArchiveStore store;
    search::HitList hitList(store);
    struct UnloadWindows {
        ~UnloadWindows() {
            for (QWidget* form : forms::loadedForms()) {
                forms::unloadForm(form);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    } unloadWindows;
    windows::frm_Main& main = Show_MainWindow(store, hitList);
    QObject::connect(&instance, &SingleInstance::activationRequested, &main, [&main] {
        qInfo("Another start of the program asked this one to come to the front.");
        main.Bring_ToFront();
    });

    endLikeFileExit(ending, main);

    // From here other programs on the computer drive the program through its
    // DDE topic; without it the program runs on.
    dde::ProgramDdeServer ddeServer(services::kExeName, store, hitList);
    if (!ddeServer.start()) {
        qWarning("The DDE topic is not served: %s", qUtf8Printable(ddeServer.errorString()));
    }
    return app.exec();
}

} // namespace tvx::app
