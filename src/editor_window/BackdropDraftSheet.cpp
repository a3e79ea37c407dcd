/*
 * Shows the model's backdrop draft as a window-modal dialog and keeps the two in step. On every
 * draft change, follow leaves a dialog alone when it still shows the same draft. Otherwise it
 * closes that dialog and, when a draft remains, opens a new one, built by BackdropSheet from the
 * draft and the capture. The dialog's actions reach the model only through a guarded pointer.
 * Closing the dialog by any route clears the draft it showed, unless another draft has already
 * replaced it.
 */
#include "editor_window/BackdropDraftSheet.h"

#include "core/Beautifier.h"
#include "core/Localization.h"
#include "editor/EditorModel.h"
#include "editor_window/BackdropSheet.h"
#include "widgets/PlainText.h"
#include "widgets/Theme.h"

#include <QDialog>
#include <QVBoxLayout>

BackdropDraftSheet::BackdropDraftSheet(EditorModel *model, QWidget *host)
    : QObject(host), m_model(model), m_host(host) {
    // Connected before the first follow, so a draft set later is followed too; the call below
    // shows a draft that already exists.
    connect(&model->page(), &EditorPageState::backdropDraftChanged, this, &BackdropDraftSheet::follow);
    follow();
}

// The dialog is parented to the host's window, not to this object, so it is closed here (and
// deleted on close) rather than left behind.
BackdropDraftSheet::~BackdropDraftSheet() { close(); }

void BackdropDraftSheet::follow() {
    const std::optional<BackdropDraft> draft = m_model ? m_model->page().backdropDraft() : std::nullopt;
    // The same id with its dialog still up is left as it is; a new id, or a dialog that has gone,
    // leads to a fresh one.
    if (draft && m_dialog && draft->id == m_shownID) return;
    close();
    if (draft) open();
}

void BackdropDraftSheet::open() {
    // open is reached only after follow saw a draft, so the optional holds a value here.
    const BackdropDraft draft = *m_model->page().backdropDraft();
    m_shownID = draft.id;
    auto *dialog = new QDialog(m_host->window());
    dialog->setObjectName(QStringLiteral("backdropSheet"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setWindowTitle(plainWindowTitle(draft.backdrop.displayName()));
    QPalette palette = dialog->palette();
    palette.setColor(QPalette::Window, Theme::panel());
    dialog->setPalette(palette);
    dialog->setAutoFillBackground(true);

    // The actions may run after this sheet or the model is gone; through the QPointer they then do
    // nothing.
    const QPointer<EditorModel> model = m_model;
    BackdropSheet::Actions actions;
    actions.save = [model](const Backdrop &edited) {
        if (model) model->commitBackdrop(edited);
    };
    // Only a stored backdrop can be deleted: a new draft gets no remove action.
    if (!draft.isNew)
        actions.remove = [model, stored = draft.backdrop] {
            if (model) model->deleteBackdrop(stored);
        };
    actions.cancel = [model] {
        if (model) model->page().setBackdropDraft(std::nullopt);
    };
    // The capture as the editor's preview frames it: its border balanced the same way.
    const BackdropSheet::Request request{draft.backdrop,
                                         Beautifier::placedScreenshot(m_model->document().original(),
                                                                      m_model->document().style(),
                                                                      m_model->document().knownContent()),
                                         {},
                                         L("Salvar e aplicar")};
    auto *layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(BackdropSheet::makeContent(dialog, request, actions));
    // Gone by any way but the model's: the draft goes with it (unless another draft already replaced it).
    connect(dialog, &QDialog::finished, this, [model, id = draft.id] {
        if (model && model->page().backdropDraft() && model->page().backdropDraft()->id == id)
            model->page().setBackdropDraft(std::nullopt);
    });
    m_dialog = dialog;
    dialog->show();
}

void BackdropDraftSheet::close() {
    if (QDialog *dialog = m_dialog) {
        // Cleared before closing: close emits finished, which may clear the draft and re-enter
        // follow, and that call must not find this dialog again.
        m_dialog = nullptr;
        dialog->close();
    }
    // With the id reset, the next draft opens a dialog whatever its id.
    m_shownID = QUuid();
}
