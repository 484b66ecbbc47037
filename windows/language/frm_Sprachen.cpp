/*
 * Offers the interface languages as radio buttons beside flags drawn in code, and applies a choice
 * the moment it is made. Clicks on an option or its flag both end in optLang_Click, which writes
 * CurrentLanguage in the shared program state and translates the dialog again. LanguageAtLoad
 * keeps the language from opening: OK compares with it after writing the INI, and Cancel puts it
 * back. The LanguageNumber, 1 to 9, is the key for options, flags and state, and sits at index
 * number minus one in the arrays.
 */
#include "windows/language/frm_Sprachen.h"

#include "commands/WindowNames.h"
#include "commands/windows/WindowMakers.h"
#include "services/components/IniAccess.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/ProgramMessage.h"
#include "windows/common/TextTags.h"
#include "windows/common/TranslateForm.h"

#include "controls/panels/KVBackPanel.h"
#include "platform/errors/NumberedError.h"
#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace tvx::windows {
namespace {

// The cells, row by row: LanguageNumbers 7, 1, 2, 3 and 6, 5, 4, 9 (Swedish,
// 8, is designed hidden).
constexpr int kCells[2][4] = {{7, 1, 2, 3}, {6, 5, 4, 9}};

// Fills the 32 x 32 picture with equal bands, side by side when vertical is true and from top to
// bottom otherwise.
void stripes(QPainter& p, const QList<QColor>& colours, bool vertical) {
    const int n = static_cast<int>(colours.size());
    for (int i = 0; i < n; ++i) {
        // Both edges come from the same formula, so each band starts where the last one ended and
        // the final one ends at 32. Three colours give edges 0, 10, 21 and 32, that is widths 10,
        // 11 and 11.
        const int a = 32 * i / n;
        const int b = 32 * (i + 1) / n;
        p.fillRect(vertical ? QRect(a, 0, b - a, 32) : QRect(0, a, 32, b - a), colours[i]);
    }
}

// Traces a five-pointed star through ten points, outer tips at even steps and inner corners at odd
// ones.
void star(QPainter& p, QPointF centre, double radius, const QColor& colour) {
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 == 0 ? radius : radius * 0.4;
        // Starting at minus 90 degrees puts the first tip at the top, since y grows downwards;
        // each step turns 36 degrees.
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        i == 0 ? path.moveTo(point) : path.lineTo(point);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

} // namespace

QPixmap Language_Flag(int LanguageNumber) {
    QPixmap flag(32, 32);
    // A new pixmap has undefined content. The fill gives the white ground some flags rely on, and
    // an unknown number returns this plain white picture.
    flag.fill(Qt::white);
    QPainter p(&flag);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(0xC8, 0x10, 0x2E);
    const QColor blue(0x00, 0x24, 0x7D);
    switch (LanguageNumber) {
    case 1: // Germany
        stripes(p, {Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)}, false);
        break;
    case 2: { // United Kingdom
        p.fillRect(flag.rect(), blue);
        // Later strokes cover earlier ones, so the order builds the flag: white diagonals, thinner
        // red ones on them, then the white cross and the red cross on top.
        p.setPen(QPen(Qt::white, 6));
        p.drawLine(0, 0, 32, 32);
        p.drawLine(32, 0, 0, 32);
        p.setPen(QPen(red, 2));
        p.drawLine(0, 0, 32, 32);
        p.drawLine(32, 0, 0, 32);
        p.fillRect(QRect(12, 0, 8, 32), Qt::white);
        p.fillRect(QRect(0, 12, 32, 8), Qt::white);
        // The red bar is 4 wide inside a white one of 8, which leaves a white edge of 2 on both
        // sides.
        p.fillRect(QRect(14, 0, 4, 32), red);
        p.fillRect(QRect(0, 14, 32, 4), red);
        break;
    }
    case 3: // France
        stripes(p, {QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)}, true);
        break;
    case 4: // Japan
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xBC, 0x00, 0x2D));
        p.drawEllipse(QPointF(16, 16), 8, 8);
        // The disc is drawn without an outline; pen and brush are then swapped so that the grey
        // frame does not fill over it. Size 31 puts the frame's far lines on the last pixels.
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(0, 0, 31, 31);
        break;
    case 5: { // Hong Kong: a white bloom on red
        p.fillRect(flag.rect(), QColor(0xDE, 0x29, 0x10));
        // Five circles stand 72 degrees apart, 6 from the centre. Neighbouring centres are about 7
        // apart and the circles 9 wide, so they run together into one bloom.
        for (int i = 0; i < 5; ++i) {
            const double angle = -M_PI / 2 + i * 2 * M_PI / 5;
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(16 + 6 * std::cos(angle), 16 + 6 * std::sin(angle)), 4.5, 4.5);
        }
        break;
    }
    case 6: // People's Republic of China
        p.fillRect(flag.rect(), QColor(0xDE, 0x29, 0x10));
        star(p, QPointF(8, 9), 5.5, QColor(0xFF, 0xDE, 0x00));
        for (QPointF small : {QPointF(15, 4), QPointF(18, 8), QPointF(18, 13), QPointF(15, 17)}) {
            star(p, small, 1.8, QColor(0xFF, 0xDE, 0x00));
        }
        break;
    case 7: { // United States
        stripes(p,
                {red, Qt::white, red, Qt::white, red, Qt::white, red, Qt::white, red, Qt::white,
                 red, Qt::white, red},
                false);
        // The height 17 matches the lower edge of the seventh of thirteen stripes, 32 * 7 / 13
        // rounded down, so the blue field ends exactly on a stripe.
        p.fillRect(QRect(0, 0, 15, 17), QColor(0x3C, 0x3B, 0x6E));
        p.setPen(Qt::white);
        // Gives twelve dots: y at 2, 6, 10 and 14, x at 2, 6 and 10.
        for (int y = 2; y < 16; y += 4) {
            for (int x = 2; x < 14; x += 4) {
                p.drawPoint(x, y);
            }
        }
        break;
    }
    case 8: // Sweden
        p.fillRect(flag.rect(), QColor(0x00, 0x6A, 0xA7));
        p.fillRect(QRect(9, 0, 5, 32), QColor(0xFE, 0xCC, 0x00));
        p.fillRect(QRect(0, 13, 32, 5), QColor(0xFE, 0xCC, 0x00));
        break;
    case 9: // The Netherlands
        stripes(p, {QColor(0xAE, 0x1C, 0x28), Qt::white, QColor(0x21, 0x46, 0x8B)}, false);
        break;
    default:
        break;
    }
    return flag;
}

frm_Sprachen::frm_Sprachen(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kLanguageWindow);
    setModal(true);

    auto* outer = new QVBoxLayout(this); // every widget below is owned by the dialog
    outer->setContentsMargins(0, 0, 0, 0);
    auto* back = new kvcontrols::KVBackPanel(this);
    back->setObjectName(QStringLiteral("KVBackPanel1"));
    outer->addWidget(back);
    auto* layout = new QVBoxLayout(back);
    layout->setContentsMargins(12, 12, 12, 12);
    auto* inner = new kvcontrols::KVBackPanel(back);
    inner->setObjectName(QStringLiteral("KVBackPanel2"));
    inner->setStyle(1); // no inner bevel
    auto* grid = new QGridLayout(inner);
    grid->setContentsMargins(12, 12, 12, 12);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(12);
    // All nine pairs are created, even the one without a grid cell, so optLang and Image1 return a
    // widget for every number from 1 to 9.
    for (int language = 1; language <= 9; ++language) {
        auto* option = new QRadioButton(inner);
        option->setObjectName(QStringLiteral("optLang%1").arg(language));
        auto* flag = new QLabel(inner);
        flag->setObjectName(QStringLiteral("Image1_%1").arg(language));
        flag->setPixmap(Language_Flag(language));
        flag->setFixedSize(32, 32);
        // A QLabel has no clicked signal; its mouse events reach Image1_Click through eventFilter.
        flag->installEventFilter(this);
        options_[language - 1] = option;
        flags_[language - 1] = flag;
        // clicked comes from the user and not from setChecked, so code that checks an option must
        // call optLang_Click itself.
        connect(option, &QRadioButton::clicked, this,
                [this, language] { optLang_Click(language); });
    }
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 4; ++column) {
            const int language = kCells[row][column];
            auto* cell = new QHBoxLayout();
            cell->addWidget(optLang(language));
            cell->addWidget(Image1(language));
            grid->addLayout(cell, row, column);
        }
    }
    // Swedish stays hidden: its texts are mostly not translated.
    optLang(8)->setVisible(false);
    // Number 8 is in no layout cell; if shown, it would lie over the corner of the inner panel.
    Image1(8)->setVisible(false);
    layout->addWidget(inner);

    auto* line = new QFrame(back);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);
    ok_ = new QPushButton(back);
    ok_->setObjectName(QStringLiteral("Command1"));
    ok_->setDefault(true);
    Tag_Caption(*ok_, 6);
    cancel_ = new QPushButton(back);
    cancel_->setObjectName(QStringLiteral("Command2"));
    Tag_Caption(*cancel_, 31);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    layout->addLayout(buttons);
    connect(ok_, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(cancel_, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Tab order: the options cell by cell, then OK and Cancel.
    QWidget* previous = nullptr;
    for (const auto& row : kCells) {
        for (int language : row) {
            if (previous != nullptr) {
                // setTabOrder links only two widgets at a time, so each option is tied to the one
                // before it. The first has no predecessor, and after the loops previous is the
                // last option, which leads on to OK.
                setTabOrder(previous, optLang(language));
            }
            previous = optLang(language);
        }
    }
    setTabOrder(previous, ok_);
    setTabOrder(ok_, cancel_);

    // Form_Load.
    adjustSize();
    forms::Center_Form(*this);
    translate();
    setWindowTitle(services::Get_Text(169));
    const std::int16_t current = services::programState().CurrentLanguage;
    // A number outside 1 to 9 has no option, and optLang would throw for it. The dialog then opens
    // with nothing selected and the state unchanged.
    if (current >= 1 && current <= 9) {
        optLang(current)->setChecked(true);
        optLang_Click(current);
    }
    // Taken over even when out of range, so Cancel brings back exactly the value found at opening.
    LanguageAtLoad = services::programState().CurrentLanguage;
    // Removes one override pointer, such as a busy pointer set before loading; with none set, Qt
    // does nothing.
    QApplication::restoreOverrideCursor();
}

void frm_Sprachen::translate() {
    Translate_Form(*this);
}

void frm_Sprachen::optLang_Click(int Index) {
    // The state must change first, because the title and the captions below are looked up in the
    // current language.
    services::programState().CurrentLanguage = static_cast<std::int16_t>(Index);
    setWindowTitle(services::Get_Text(169));
    translate();
}

void frm_Sprachen::Image1_Click(int Index) {
    // Checking the option also clears the one chosen before, since the options share a parent and
    // exclude each other.
    optLang(Index)->setChecked(true);
    optLang_Click(Index);
}

void frm_Sprachen::Command1_Click() {
    const std::int16_t language = services::programState().CurrentLanguage;
    try {
        // The INI is written on every OK, changed or not, and before the message appears.
        services::iniAccess().WriteValue(QStringLiteral("Diverses"), QStringLiteral("Language"),
                                         QString::number(language),
                                         services::programState().ProgramIniPath);
    } catch (const errors::NumberedError&) {
        // A write that fails (a read-only INI) goes unnoticed, as it always did.
    }
    // The comparison is with the language at opening, so going from 2 to 9 and back to 2 brings no
    // message. The text is looked up after the switch and so appears in the new language.
    if (language != LanguageAtLoad) {
        Show_Message(services::Get_Text(185), forms::vbInformation);
    }
    forms::unloadForm(this);
}

void frm_Sprachen::Command2_Click() {
    // Only the state in memory is put back; the INI has not been touched since the dialog opened.
    services::programState().CurrentLanguage = LanguageAtLoad;
    forms::unloadForm(this);
}

void frm_Sprachen::reject() {
    // QDialog sends its close box here. The base version would merely hide the dialog, while this
    // one unloads it.
    forms::unloadForm(this);
}

void frm_Sprachen::keyPressEvent(QKeyEvent* event) {
    // Escape is caught before QDialog sees it, as the base class would call reject and so keep the
    // language last chosen.
    if (event->key() == Qt::Key_Escape) {
        Command2_Click(); // Cancel is the dialog's cancel button
        return;
    }
    QDialog::keyPressEvent(event);
}

bool frm_Sprachen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        for (int language = 1; language <= 9; ++language) {
            // The filter compares addresses to find which flag was clicked. Returning true ends
            // the event there; everything else goes on to the base class.
            if (watched == Image1(language)) {
                Image1_Click(language);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void registerLanguageWindow() {
    // Opened by name, the dialog offers the languages the program offers:
    // not the Asian ones (they start as English).
    commands::registerWindowMaker(commands::kLanguageWindow, [] {
        frm_Sprachen& dialog = forms::loadForm<frm_Sprachen>();
        // Hiding happens here and not in the constructor, so a dialog built directly still shows
        // these three. If the current language is one of them, its option is checked but out of
        // sight.
        for (int language : {4, 5, 6}) {
            dialog.optLang(language)->hide();
            dialog.Image1(language)->hide();
        }
        return &dialog;
    });
}

} // namespace tvx::windows
