/*
 * Builds the new-project dialog on the shared DialogFrame: a label and a line edit in the frame's
 * content area, with texts that Set_Lang takes from messages 100 to 110 and 1204. Each showing
 * empties the field and focuses it. OK hands the name to create_new_project inside run_guarded,
 * and the dialog closes only when that call ran and returned zero.
 */
#include "app/gui/new_project_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_state.h"
#include "app/project_store.h"
#include "common/prompter.h"
#include "widgets/guarded.h"
#include "widgets/qt_text.h"

namespace tessera {

using gui::to_qstring;

TFNew_Project::TFNew_Project(AppState& state, Prompter& prompter, QWidget* parent)
    : DialogFrame(state.SW_Code, parent), state_(state), prompter_(prompter) {
    setObjectName(QStringLiteral("TFNew_Project"));
    label1_ = new QLabel(content());
    label1_->setObjectName(QStringLiteral("Label1"));
    label1_->setTextFormat(Qt::PlainText);
    e_new_proj_ = new QLineEdit(content());
    e_new_proj_->setObjectName(QStringLiteral("E_New_Proj"));
    e_new_proj_->setMaxLength(32767);  // Qt's upper bound: no limit of our own
    label1_->setBuddy(e_new_proj_);

    auto* layout = new QVBoxLayout(content());
    layout->setContentsMargins(16, 6, 16, 6);
    layout->addWidget(label1_);
    layout->addWidget(e_new_proj_);
    layout->addStretch(1);

    // Tab order runs from the name field to OK and then to Cancel.
    setTabOrder(e_new_proj_, Btn_OK());
    setTabOrder(Btn_OK(), Btn_Cancel());

    set_client_size(kClientWidth, kClientHeight, true);
    Set_Lang();
}

void TFNew_Project::Set_Lang() {
    set_frame_texts(state_.msg(100), state_.msg(101), state_.msg(103), state_.msg(109),
                    state_.msg(104), state_.msg(110), state_.msg(1204));
    label1_->setText(to_qstring(state_.msg(102)));
    e_new_proj_->setToolTip(to_qstring(state_.msg(108)));
}

void TFNew_Project::FormShow() {
    // The field is cleared on every showing, so a name refused earlier is not offered again.
    e_new_proj_->clear();
    e_new_proj_->setFocus();
}

void TFNew_Project::Btn_OKClick() {
    const std::string name = gui::to_utf8(e_new_proj_->text());  // exactly as typed
    int refused = 0;
    const bool ran = gui::run_guarded(prompter_, state_.messages, [&] { refused = create_new_project(state_, name); });
    // If the guarded call did not run to its end, the method returns here and the dialog stays
    // open.
    if (!ran) return;
    // A nonzero result is itself the number of the message shown. The error box leaves the dialog
    // open for another try with the same typed name.
    if (refused != 0) {
        std::string text = state_.msg(refused);
        // Which character or rule the name fails, on a line of its own.
        if (const MessageRef problem = project_name_problem(name); refused == 105 && !problem.empty()) {
            text += "\n" + state_.messages.text(problem);
        }
        prompter_.error(text);
        return;
    }
    accept();
}

}  // namespace tessera
