/*
 * Tests drive the backdrop editor sheet through its own widgets. The fixture opens a
 * BackdropEditorView over a Host whose save, cancel and delete callbacks record into `saved`,
 * `cancels` and `deletes`. Controls are found by their localised tooltip or text and fed clicks,
 * keys and colour-panel picks. Later tests reach the sheet through BackdropEditorView::present and
 * through a BackdropDraftSheet bound to an EditorModel, checking the one-shot result callback, the
 * store's backdrop limit and the capture the stage samples.
 */
#include "editor_window/BackdropEditorView.h"

#include "core/Beautifier.h"
#include "core/Localization.h"
#include "core/StyleStore.h"
#include "editor/BackdropEditorState.h"
#include "editor/EditorModel.h"
#include "editor_window/AngleDial.h"
#include "editor_window/BackdropDraftSheet.h"
#include "editor_window/BackdropEditorSections.h"
#include "editor_window/BackdropStage.h"
#include "editor_window/ColorPanelBridge.h"
#include "editor_window/HexField.h"
#include "platform/StringTables.h"
#include "support/RecordingNotifier.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Fixed id and name; syncPoints runs after the colours are set, so the points read later, such as
// points[2] of a three-colour mesh, follow the given colours.
Backdrop backdropOf(Backdrop::Kind kind, QList<quint32> colors) {
    Backdrop b;
    b.id = QStringLiteral("B1");
    b.name = QStringLiteral("Fundo");
    b.kind = kind;
    b.colors = std::move(colors);
    b.syncPoints();
    return b;
}

class BackdropEditorViewTest : public ::testing::Test {
protected:
    // Buttons and accessible names are matched against pt-BR labels through L(...), so every test
    // starts in that language.
    void SetUp() override { platform::StringTables::setCurrentLanguage(QStringLiteral("pt-BR")); }
    void TearDown() override {
        // The view is destroyed first, while the shared colour panel bridge is still attached. The
        // language is reset last, so no other suite inherits pt-BR.
        view.reset();
        ColorPanelBridge::shared().detach();
        platform::StringTables::setCurrentLanguage({});
    }

    // A shown sheet over `backdrop` whose callbacks count into `saved`, `cancels` and `deletes`.
    BackdropEditorView &open(const Backdrop &backdrop, bool deletable = false) {
        // Each call replaces the previous view, because assigning the new unique_ptr destroys the
        // old one. onDelete is set only when asked, and without it no delete button is shown.
        BackdropEditorView::Host host;
        host.backdrop = backdrop;
        host.saveTitle = QStringLiteral("Salvar");
        host.onSave = [this](const Backdrop &b) { saved.append(b); };
        host.onCancel = [this] { ++cancels; };
        if (deletable) host.onDelete = [this] { ++deletes; };
        view = std::make_unique<BackdropEditorView>(host);
        view->show();
        return *view;
    }
    // Returns the first child button whose tooltip or text equals `tip` and that is visible
    // relative to the view, or null. A control hidden for this kind therefore counts as absent.
    QAbstractButton *button(const QString &tip) {
        for (auto *b : view->findChildren<QAbstractButton *>())
            if ((b->toolTip() == tip || b->text() == tip) && b->isVisibleTo(view.get())) return b;
        return nullptr;
    }
    QAbstractButton *swatch(int index) {
        // Swatch labels are one-based: index 0 looks for "Cor 1".
        return button(L(LKey(QStringLiteral("Cor %@"), {QString::number(index + 1)})));
    }
    // Sets the colour on the shared panel as a user would; the view only receives it while the
    // bridge is attached to it.
    void pick(const QColor &color) { ColorPanelBridge::shared().panel()->setCurrentColor(color); }

    std::unique_ptr<BackdropEditorView> view;
    QList<Backdrop> saved;
    int cancels = 0;
    int deletes = 0;
};

} // namespace

// Solid with one colour shows a swatch but neither add nor remove. Linear with four colours shows
// remove and the angle dial but no add.
TEST_F(BackdropEditorViewTest, ControlsAreAbsentOutsideTheKindsLimits) {
    open(backdropOf(Backdrop::Kind::solid, {0x112233}));
    EXPECT_TRUE(swatch(0));
    EXPECT_FALSE(button(L("Adicionar cor")));
    EXPECT_FALSE(button(L("Remover esta cor")));
    EXPECT_FALSE(view->findChild<AngleDial *>()->isVisibleTo(view.get()));
    EXPECT_FALSE(button(L("Excluir fundo")));

    open(backdropOf(Backdrop::Kind::linear, {1, 2, 3, 4}), true);
    EXPECT_FALSE(button(L("Adicionar cor")));
    EXPECT_TRUE(button(L("Remover esta cor")));
    EXPECT_TRUE(view->findChild<AngleDial *>()->isVisibleTo(view.get()));
    // Present only because this sheet was opened deletable.
    button(L("Excluir fundo"))->click();
    EXPECT_EQ(deletes, 1);

    // A transparent backdrop: no colours, no add, no selected row, no optional section.
    open(Backdrop::transparent());
    EXPECT_FALSE(swatch(0));
    EXPECT_FALSE(button(L("Adicionar cor")));
    EXPECT_FALSE(view->findChild<HexField *>()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->findChild<AngleDial *>()->isVisibleTo(view.get()));
    for (auto *segment : view->findChildren<BackdropKindSegment *>()) EXPECT_FALSE(segment->isChecked());
    // Choosing mesh from a transparent backdrop seeds three colours, after which add appears.
    button(L("Malha"))->click();
    EXPECT_EQ(view->state().backdrop().colors.size(), 3);
    EXPECT_TRUE(button(L("Adicionar cor")));
}

TEST_F(BackdropEditorViewTest, ReturnSavesTheTrimmedNameAndEscapeCancels) {
    open(backdropOf(Backdrop::Kind::linear, {1, 2}));
    auto *name = view->findChild<QLineEdit *>();
    // Guards that the line edit found is the name field and not the hex field.
    ASSERT_FALSE(qobject_cast<HexField *>(name));
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("  Praia  "));
    // Return saves with the name trimmed, while the field itself keeps the spaces typed.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].name, QStringLiteral("Praia"));
    EXPECT_EQ(name->text(), QStringLiteral("  Praia  "));
    // Escape from another field cancels without a second save.
    QTest::keyClick(view->findChild<HexField *>(), Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(saved.size(), 1);
}

TEST_F(BackdropEditorViewTest, TheHexFieldEditsTheSelectedColor) {
    open(backdropOf(Backdrop::Kind::linear, {0x111111, 0x222222}));
    HexField *hex = view->findChild<HexField *>();
    swatch(1)->click();
    EXPECT_EQ(hex->text(), QStringLiteral("#222222"));
    hex->setText({});
    // Six digits typed into the cleared field replace only the selected colour, index 1.
    QTest::keyClicks(hex, QStringLiteral("ff0000"));
    EXPECT_EQ(view->state().backdrop().colors, (QList<quint32>{0x111111, 0xFF0000}));
}

TEST_F(BackdropEditorViewTest, TheColorPanelFollowsTheSelectionAndIsDetachedWhenTheSheetGoes) {
    open(backdropOf(Backdrop::Kind::mesh, {1, 2, 3, 4, 5}));
    swatch(1)->click();
    button(L("Paleta"))->click();
    ASSERT_TRUE(ColorPanelBridge::shared().panel()->isVisible());
    // The panel opens on the selected colour: 2 as 0xRRGGBB is red 0, green 0, blue 2.
    EXPECT_EQ(ColorPanelBridge::shared().panel()->currentColor(), QColor(0, 0, 2));
    swatch(2)->click(); // re-targets the open panel
    pick(QColor(0xAB, 0xCD, 0xEF));
    EXPECT_EQ(view->state().backdrop().colors, (QList<quint32>{1, 2, 0xABCDEF, 4, 5}));

    // On the last of five, removed: the selection moves to 3 and the panel with it.
    swatch(4)->click();
    // Removing index 4 of five leaves four colours, so the selection falls back to index 3 and
    // later picks write there.
    button(L("Remover esta cor"))->click();
    EXPECT_EQ(view->state().selectedColor(), 3);
    pick(QColor(0x12, 0x34, 0x56));
    EXPECT_EQ(view->state().backdrop().colors, (QList<quint32>{1, 2, 0xABCDEF, 0x123456}));

    // Hiding the sheet closes the panel, and the pick after it leaves the last colour at 0x123456.
    view->hide();
    EXPECT_FALSE(ColorPanelBridge::shared().panel()->isVisible());
    pick(QColor(0x65, 0x43, 0x21));
    EXPECT_EQ(view->state().backdrop().colors.last(), 0x123456u);
}

TEST_F(BackdropEditorViewTest, PressingAMeshHandleSelectsItAndMovesItsPoint) {
    open(backdropOf(Backdrop::Kind::mesh, {1, 2, 3}));
    // Half a code typed in the hex field: pressing a handle settles it on the handle's colour.
    HexField *hex = view->findChild<HexField *>();
    QApplication::setActiveWindow(view.get());
    hex->setFocus();
    // A partial code "00" is left pending in the focused hex field.
    QTest::keyClicks(hex, QStringLiteral("00"));
    auto *stage = view->findChild<BackdropStage *>();
    // Pressing 5 px right of handle 2's centre still hits it, and the point jumps to the press
    // position, so x times the stage width equals the press x.
    const QPoint on = stage->handleCentre(2).toPoint() + QPoint(5, 0);
    QTest::mousePress(stage, Qt::LeftButton, {}, on);
    EXPECT_EQ(view->state().selectedColor(), 2);
    // The pending text is dropped and the field shows colour 3, the colour at index 2.
    EXPECT_EQ(hex->text(), QStringLiteral("#000003"));
    EXPECT_NEAR(view->state().backdrop().points[2].x * stage->width(), on.x(), 1e-9);
    // Dragging past the top-right corner clamps the point to (1, 0).
    QTest::mouseMove(stage, QPoint(stage->width() + 50, -50));
    QTest::mouseRelease(stage, Qt::LeftButton, {}, QPoint(stage->width() + 50, -50));
    EXPECT_EQ(view->state().backdrop().points[2], (MeshPoint{1, 0}));
}

// Each mesh point is an element of its own to assistive technology: named after its colour, where its
// handle is drawn, selected with its colour; other kinds have none.
TEST_F(BackdropEditorViewTest, EveryMeshPointIsNamedToAssistiveTechnology) {
    open(backdropOf(Backdrop::Kind::mesh, {1, 2, 3}));
    auto *stage = view->findChild<BackdropStage *>();
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(stage);
    ASSERT_NE(accessible, nullptr);
    ASSERT_EQ(accessible->childCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface *point = accessible->child(i);
        ASSERT_NE(point, nullptr);
        names << point->text(QAccessible::Name);
        EXPECT_EQ(point->parent(), accessible);
        EXPECT_EQ(accessible->indexOfChild(point), i);
        // Each child's global rect must contain its handle's centre on screen.
        EXPECT_TRUE(point->rect().contains(stage->mapToGlobal(stage->handleCentre(i).toPoint())));
    }
    EXPECT_EQ(names, (QStringList{"Ponto da cor 1", "Ponto da cor 2", "Ponto da cor 3"}));
    // Repeated queries return the same interface object, not a fresh one each time.
    EXPECT_EQ(accessible->child(1), accessible->child(1)); // one element per point, kept
    const QPoint second = stage->mapToGlobal(stage->handleCentre(1).toPoint());
    EXPECT_EQ(accessible->childAt(second.x(), second.y()), accessible->child(1));

    QTest::mousePress(stage, Qt::LeftButton, {}, stage->handleCentre(1).toPoint());
    QTest::mouseRelease(stage, Qt::LeftButton, {}, stage->handleCentre(1).toPoint());
    EXPECT_TRUE(accessible->child(1)->state().selected);
    EXPECT_FALSE(accessible->child(0)->state().selected);
    // Names follow the current language live, without reopening the sheet.
    platform::StringTables::setCurrentLanguage(QStringLiteral("en"));
    EXPECT_EQ(accessible->child(2)->text(QAccessible::Name), QStringLiteral("Point for colour 3"));
    platform::StringTables::setCurrentLanguage(QStringLiteral("pt-BR"));

    QAccessibleInterface *third = accessible->child(2);
    // Switching to solid drops every point element, and an interface held from before reports
    // itself invalid.
    view->state().setKind(Backdrop::Kind::solid);
    EXPECT_EQ(accessible->childCount(), 0);
    EXPECT_FALSE(third->isValid());
}

TEST_F(BackdropEditorViewTest, TheBrandPagesSheetCompletesOnceWithTheSavedBackdrop) {
    QWidget page;
    page.show();
    QList<std::optional<Backdrop>> results;
    // A solid backdrop, with the third field holding three colours and the last the save button's
    // title.
    BackdropSheet::Request request{
        backdropOf(Backdrop::Kind::solid, {1}), {}, {0xAA, 0xBB, 0xCC}, QStringLiteral("Salvar fundo")};
    BackdropEditorView::present(&page, request, [&](std::optional<Backdrop> b) { results.append(b); });
    auto *sheet = page.findChild<BackdropEditorView *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->window()->isModal());
    // Sheets from present offer no delete.
    for (auto *b : sheet->findChildren<QAbstractButton *>()) EXPECT_NE(b->text(), L("Excluir fundo"));
    // A blank name is saved as the localised default "Meu fundo".
    sheet->state().setName(QStringLiteral(" "));
    sheet->save();
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0]->name, L("Meu fundo"));
    // Flushes deleteLater, so the sheet is gone and no second result arrives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(page.findChild<BackdropEditorView *>());
    EXPECT_EQ(results.size(), 1);

    BackdropEditorView::present(&page, request, [&](std::optional<Backdrop> b) { results.append(b); });
    // Rejecting the dialog completes the callback once, with nullopt.
    page.findChild<QDialog *>()->reject(); // closed by the window manager
    ASSERT_EQ(results.size(), 2);
    EXPECT_FALSE(results[1]);
}

TEST_F(BackdropEditorViewTest, TheEditorsSheetKeepsItsEditsWhenTheStoreFillsUp) {
    testsupport::RecordingNotifier notices;
    StyleStore &store = StyleStore::shared();
    store.resetBackdrops();
    QList<Backdrop> full = store.backdrops();
    for (int i = int(full.size()); i < StyleStore::maxBackdrops; ++i) {
        Backdrop b = backdropOf(Backdrop::Kind::solid, {quint32(i)});
        b.id = QStringLiteral("X%1").arg(i);
        full.append(b);
    }
    // One slot is left free when the sheet opens, so the new backdrop is not yet stored and shows
    // no delete.
    store.setBackdrops(full.mid(0, StyleStore::maxBackdrops - 1));
    QImage image(40, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::darkCyan);
    EditorModel model(image, QString(), std::nullopt, StyleStore::shared());
    QWidget page;
    page.show();
    // Lets BackdropDraftSheet build its dialog from the editor view; it is reset at the end so
    // other tests are unaffected.
    BackdropSheet::setContent(&BackdropEditorView::content);
    BackdropDraftSheet binding(&model, &page);
    const auto shown = [&]() -> BackdropEditorView * {
        QDialog *sheet = testsupport::shownChild<QDialog>(page, "backdropSheet");
        return sheet ? sheet->findChild<BackdropEditorView *>() : nullptr;
    };
    const auto deletable = [&] {
        for (auto *b : shown()->findChildren<QAbstractButton *>())
            if (b->text() == L("Excluir fundo")) return true;
        return false;
    };

    model.newBackdrop();
    ASSERT_TRUE(shown());
    EXPECT_EQ(testsupport::shownChild<QDialog>(page, "backdropSheet")->windowTitle(), L("Novo fundo"));
    EXPECT_FALSE(deletable()); // not stored yet
    // Filling the store before the save makes the save fail on the limit.
    store.setBackdrops(full);  // the store fills up meanwhile
    shown()->state().setColorAt(0, 0xFF0000);
    shown()->save();
    // After the failed save the sheet, the draft and the edited colour all remain, the store stays
    // at its maximum, and a limit notice is raised.
    ASSERT_TRUE(shown());
    EXPECT_TRUE(model.page().backdropDraft());
    EXPECT_EQ(shown()->state().colorAt(0), 0xFF0000u);
    EXPECT_EQ(store.backdrops().size(), StyleStore::maxBackdrops);
    ASSERT_FALSE(notices.told.isEmpty());
    EXPECT_EQ(notices.told.last().title, L(LKey(QStringLiteral("Limite de %@ fundos"), {QStringLiteral("20")})));

    // Cancel clears the draft; editing a stored backdrop then titles the sheet "Editar fundo" and
    // offers delete.
    shown()->cancel();
    EXPECT_FALSE(model.page().backdropDraft());
    model.editBackdrop(store.backdrops().first());
    ASSERT_TRUE(shown());
    EXPECT_EQ(testsupport::shownChild<QDialog>(page, "backdropSheet")->windowTitle(), L("Editar fundo"));
    EXPECT_TRUE(deletable());
    BackdropSheet::setContent({});
    store.resetBackdrops();
}

// The sheet's stage shows the capture as the editor frames it: its white border balanced away just
// as the editor's preview does, never the whole capture.
TEST_F(BackdropEditorViewTest, TheEditorsSheetShowsTheCaptureBalancedAsTheEditorDoes) {
    // A white capture with a dark rectangle inset from every edge gives auto-balance a border to
    // trim.
    QImage capture(600, 400, QImage::Format_RGB32);
    capture.fill(Qt::white);
    {
        QPainter p(&capture);
        p.fillRect(60, 50, 420, 260, QColor(30, 30, 30));
    }
    EditorModel model(capture, QString(), std::nullopt, StyleStore::shared());
    ASSERT_TRUE(model.document().style().autoBalance);
    QWidget page;
    page.show();
    BackdropSheet::setContent(&BackdropEditorView::content);
    BackdropDraftSheet binding(&model, &page);
    model.newBackdrop();
    QDialog *sheet = testsupport::shownChild<QDialog>(page, "backdropSheet");
    ASSERT_TRUE(sheet);
    auto *stage = sheet->findChild<BackdropStage *>();
    ASSERT_TRUE(stage);
    // The expected sample is the placed screenshot under the document's style, narrower than the
    // 600 px capture because the white border is trimmed.
    const QImage placed = Beautifier::placedScreenshot(capture, model.document().style());
    EXPECT_LT(placed.width(), capture.width());
    EXPECT_EQ(stage->sample(), placed);
    // Clearing the draft closes the sheet before the content hook is removed.
    model.page().setBackdropDraft(std::nullopt);
    BackdropSheet::setContent({});
}
