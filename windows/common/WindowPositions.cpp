/*
 * Keeps a window's place, size and state in an INI file and puts the window back there.
 * Save_WindowPos writes one text entry with five fields of five characters: left, top, width and
 * height in twips, then the state. Get_WindowPos cuts that text up again, or reads separate
 * entries when there is none; both work on the MDI frame where the window has one.
 * Get_ArchiveWindowPos falls back to an archive's INI when the program INI holds no place. The INI
 * path is shared through the program state.
 */
#include "windows/common/WindowPositions.h"

#include "commands/windows/FormInterface.h"
#include "platform/errors/NumberedError.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"

#include <QMdiSubWindow>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <utility>

namespace tvx::windows {
namespace {

const QString kPos = QStringLiteral("Pos");

// The widget whose rectangle counts: an MDI child's frame, else the window.
QWidget& placed(QWidget& window) {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(window.parentWidget())) {
        return *frame;
    }
    return window;
}

QString shortestDecimal(double value) {
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        return QString::number(static_cast<long long>(value));
    }
    return QString::number(value, 'g', 7);
}

void setWindowState(QWidget& target, std::int32_t state) {
    // Both flags are cleared first and others, such as full screen, are kept, so a state of 0
    // means neither minimized nor maximized.
    Qt::WindowStates s = target.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == 1) {
        s |= Qt::WindowMinimized;
    } else if (state == 2) {
        s |= Qt::WindowMaximized;
    }
    target.setWindowState(s);
}

// Moves (and with a size, sizes) the window's frame in twips.
void placeFrame(QWidget& target, double left, double top, double width, double height,
                bool withSize, double tpp) {
    const QPoint at(static_cast<int>(std::lround(left / tpp)),
                    static_cast<int>(std::lround(top / tpp)));
    target.move(at);
    if (withSize) {
        // The rectangle includes the frame of a top-level window.
        const QSize border =
            target.isWindow() ? target.frameGeometry().size() - target.size() : QSize(0, 0);
        // A width of 12000 twips at 15 per pixel is 800 pixels; with 16 pixels of border, 784 are
        // left for resize(), which does not count the frame.
        const QSize size(static_cast<int>(std::lround(width / tpp)) - border.width(),
                         static_cast<int>(std::lround(height / tpp)) - border.height());
        // A stored size smaller than the border would come out at zero or below, so one pixel is
        // the floor.
        target.resize(size.expandedTo(QSize(1, 1)));
    }
}

} // namespace

// Pads with zeros and keeps the last five characters: 1500 becomes 00001500 and then 01500.
QString PosField(double value) {
    return (QStringLiteral("0000") + shortestDecimal(value)).right(5);
}

// Reads up to the first character that does not fit: 01500 gives 1500, and an empty field gives 0.
double PosFieldValue(const QString& field) {
    qsizetype i = 0;
    bool negative = false;
    if (i < field.size() && field[i] == u'-') {
        negative = true;
        ++i;
    }
    double value = 0;
    for (; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
        value = value * 10 + (field[i].unicode() - u'0');
    }
    if (i < field.size() && field[i] == u'.') {
        double scale = 0.1;
        for (++i; i < field.size() && field[i] >= u'0' && field[i] <= u'9'; ++i) {
            value += scale * (field[i].unicode() - u'0');
            scale /= 10;
        }
    }
    return negative ? -value : value;
}

// An inch has 1440 twips, so 96 dpi gives 15 per pixel and 120 dpi gives 12. The result is above
// 0, which placeFrame needs because it divides by it.
double twipsPerPixel(const QWidget& window) {
    const QScreen* screen = window.screen();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

void Save_WindowPos(const QString& Section, QWidget& Window) {
    QWidget& target = placed(Window);
    const double tpp = twipsPerPixel(target);
    // frameGeometry() and move() both count the frame of a top-level window, so the place saved is
    // the place set again; an MDI frame's geometry already includes its border.
    const QRect r = target.isWindow() ? target.frameGeometry() : target.geometry();
    const QString pos = PosField(r.left() * tpp) + PosField(r.top() * tpp) +
                        PosField(r.width() * tpp) + PosField(r.height() * tpp) +
                        PosField(commands::WindowState(Window));
    // A place that cannot be kept (a full disk, a settings file that may not
    // be written) is not worth a window that stays half closed: it is
    // logged, and the window closes as it would.
    try {
        services::iniAccess().WriteValue(Section, kPos, pos,
                                         services::programState().ProgramIniPath);
    } catch (const errors::NumberedError& e) {
        qWarning("The place of the window %s was not kept: %s", qUtf8Printable(Section), e.what());
    }
}

void Get_WindowPos(const QString& Section, QWidget& Window, bool WithSize) {
    services::IniAccess& ini = services::iniAccess();
    const QString& file = services::programState().ProgramIniPath;
    const QString pos = ini.ReadText(Section, kPos, QString(), file);
    // Only a window in state 0 is moved; in another state it stays as it is.
    if (commands::WindowState(Window) != 0) {
        return;
    }
    QWidget& target = placed(Window);
    const double tpp = twipsPerPixel(target);
    if (!pos.isEmpty()) {
        // Field n starts at character 5n, so the width, field 2, is characters 10 to 14.
        auto field = [&pos](int n) { return PosFieldValue(pos.mid(n * 5, 5)); };
        const QRect r = target.isWindow() ? target.frameGeometry() : target.geometry();
        placeFrame(target, field(0), field(1), WithSize ? field(2) : r.width() * tpp,
                   WithSize ? field(3) : r.height() * tpp, WithSize, tpp);
        setWindowState(target, static_cast<std::int32_t>(PosFieldValue(pos.right(5))));
        return;
    }
    // Without the combined entry a missing Top or Left counts as 0, while a Width or Height of 0
    // keeps the present size.
    const double top = ini.ReadInteger(Section, QStringLiteral("Top"), 0, file);
    const double left = ini.ReadInteger(Section, QStringLiteral("Left"), 0, file);
    const QRect r = target.isWindow() ? target.frameGeometry() : target.geometry();
    double width = r.width() * tpp;
    double height = r.height() * tpp;
    if (WithSize) {
        if (const std::int32_t w = ini.ReadInteger(Section, QStringLiteral("Width"), 0, file)) {
            width = w;
        }
        if (const std::int32_t h = ini.ReadInteger(Section, QStringLiteral("Height"), 0, file)) {
            height = h;
        }
    }
    placeFrame(target, left, top, width, height, WithSize, tpp);
}

QString storedWindowPos(const QString& Section) {
    return services::iniAccess().ReadText(Section, kPos, kResetPosition,
                                          services::programState().ProgramIniPath);
}

void Get_ArchiveWindowPos(const QString& Section, const QString& DefaultSection,
                          const QString& ArchiveIni, QWidget& Window, bool WithSize) {
    // A place in the program INI wins; no entry, or one holding the reset value, lets the archive
    // decide.
    if (storedWindowPos(Section) != kResetPosition) {
        Get_WindowPos(Section, Window, WithSize);
        return;
    }
    if (ArchiveIni.isEmpty()) {
        return;
    }
    // An archive that names no place for the window leaves it where the
    // window's own default put it.
    services::IniAccess& ini = services::iniAccess();
    // Passed as the default, so a key counts as named when the lookup gives back anything else.
    const QString none = QStringLiteral("\x01");
    bool named = false;
    for (const char* key : {"Pos", "Top", "Left", "Width", "Height"}) {
        named = named ||
                ini.ReadText(DefaultSection, QString::fromLatin1(key), none, ArchiveIni) != none;
    }
    if (!named) {
        return;
    }
    // Get_WindowPos reads the program INI: the archive's INI stands in for
    // this one call.
    QString& iniPath = services::programState().ProgramIniPath;
    // The destructor puts the saved path back even when the call throws; otherwise later reads and
    // writes would go to the archive's INI.
    struct Restore {
        QString& path;
        QString saved;
        ~Restore() { path = std::move(saved); }
    } restore{iniPath, std::exchange(iniPath, ArchiveIni)};
    Get_WindowPos(DefaultSection, Window, WithSize);
}

} // namespace tvx::windows
