/*
 * Builds a dialog with three buttons that either cascades the main window's child windows or
 * writes a reset value over their stored positions. The constructor gives every button its index,
 * and each click arrives at one handler that acts on that index and then unloads the dialog. Other
 * windows are reached by name through the form registry, so a window that isn't loaded is skipped.
 */
#include "windows/sos/frm_sos.h"
#include "windows/common/TextTags.h"

#include "commands/WindowNames.h"
#include "controls/panels/KVBackPanel.h"
#include "services/components/IniAccess.h"
#include "services/state/ArchiveChoice.h"
#include "services/state/ProgramState.h"
#include "services/text/TextLookup.h"
#include "windows/common/TranslateForm.h"
#include "windows/common/WindowPositions.h"

#include "platform/forms/CenterForm.h"
#include "platform/forms/FormRegistry.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QVBoxLayout>

namespace tvx::windows {

frm_sos::frm_sos(QWidget* parent) : QDialog(parent) {
    forms::registerForm(*this, commands::kResetPositionsWindow);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new kvcontrols::KVBackPanel(this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // Designed in German; the translation puts in the texts of their numbers.
    const std::pair<const char*, int> designed[] = {
        {"&Fenster überlappend", 12248}, {"&Standardeinstellungen", 12249}, {"&Abbruch", 31}};
    for (std::size_t i = 0; i < Command1_.size(); ++i) {
        auto* button = new QPushButton(QString::fromUtf8(designed[i].first), panel);
        button->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // The tag holds the text number as a string, "12248" for the first button, and has to be
        // set before Translate_Form runs.
        setTag(*button, QString::number(designed[i].second));
        button->setMinimumWidth(220);
        column->addWidget(button);
        Command1_[i] = button;
        // The index is captured by value, because i has moved on by the time a click arrives.
        connect(button, &QPushButton::clicked, this,
                [this, i] { Command1_Click(static_cast<std::int16_t>(i)); });
    }
    Command1_[2]->setAutoDefault(false);
    setWindowTitle(services::Get_Text(12247));
    // Translation comes before adjustSize so the size fits the translated texts, and centring
    // comes last because it depends on the final size.
    Translate_Form(*this);
    adjustSize();
    forms::Center_Form(*this);
}

void frm_sos::Command1_Click(std::int16_t Index) {
    switch (Index) {
    case 0:
        if (auto* main = qobject_cast<QMainWindow*>(forms::findForm(commands::kMainWindow))) {
            if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget())) {
                area->cascadeSubWindows();
            }
        }
        break;
    case 1: {
        // Windows are unloaded before the reset is written: one that saves its position while
        // closing, as frm_MiniPics does, would otherwise write over the reset value.
        services::ProgramState& s = services::programState();
        if (QWidget* hitlist = forms::findForm(commands::kHitlistWindow)) {
            forms::unloadForm(hitlist);
        }
        if (QWidget* archive = forms::findForm(commands::kArchiveWindow)) {
            if (forms::unloadForm(archive)) {
                // No archive is open any more: opening it again opens it anew.
                s.ArchivePath.clear();
            }
        }
        if (QWidget* search = forms::findForm(commands::kSearchWindow)) {
            forms::unloadForm(search);
        }
        const QString name = services::archiveChoice().ArchiveName;
        // Each prefix ends in a space and is joined to the archive name, the same way frm_MiniPics
        // builds its "MiniWindow " section.
        for (const char* window :
             {"SearchWindow ", "HitlistWindow ", "ImageWindow ", "MiniWindow "}) {
            services::iniAccess().WriteValue(QLatin1String(window) + name, QStringLiteral("Pos"),
                                             kResetPosition, s.ProgramIniPath, 150);
        }
        break;
    }
    default:
        break;
    }
    // Every case ends here, so the dialog also closes after a cascade that found no main window.
    forms::unloadForm(this);
}

} // namespace tvx::windows
