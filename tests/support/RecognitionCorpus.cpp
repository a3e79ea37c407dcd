#include "support/RecognitionCorpus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleFactory>
#include <QTabBar>
#include <QTableWidget>
#include <QTextBlock>

#include <functional>
#include <memory>
#include <vector>

namespace corpus {

namespace {

struct Theme {
    bool dark;
    QColor window, panel, field, text, muted, border, bar, barText;
};

const Theme kLight{false,
                   QColor(0xf8fafc),
                   QColor(0xffffff),
                   QColor(0xffffff),
                   QColor(0x0f172a),
                   QColor(0x64748b),
                   QColor(0xe2e8f0),
                   QColor(0x1e293b),
                   QColor(0xf8fafc)};
const Theme kDark{true,
                  QColor(0x0b1120),
                  QColor(0x111827),
                  QColor(0x1f2937),
                  QColor(0xe5e7eb),
                  QColor(0x9ca3af),
                  QColor(0x374151),
                  QColor(0x020617),
                  QColor(0xe5e7eb)};

QPalette paletteFor(const Theme &t) {
    QPalette p;
    p.setColor(QPalette::Window, t.window);
    p.setColor(QPalette::WindowText, t.text);
    p.setColor(QPalette::Base, t.field);
    p.setColor(QPalette::AlternateBase, t.dark ? QColor(0x172033) : QColor(0xf1f5f9));
    p.setColor(QPalette::Text, t.text);
    p.setColor(QPalette::Button, t.panel);
    p.setColor(QPalette::ButtonText, t.text);
    p.setColor(QPalette::Highlight, QColor(0x2563eb));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::PlaceholderText, t.muted);
    p.setColor(QPalette::Mid, t.border);
    p.setColor(QPalette::Dark, t.border);
    p.setColor(QPalette::Light, t.panel);
    return p;
}

QFont font(int px, int weight = QFont::Normal, const QString &family = QStringLiteral("Inter")) {
    QFont f(family);
    f.setPixelSize(px);
    f.setWeight(QFont::Weight(weight));
    return f;
}

// A round avatar with initials, as account menus draw them.
class Avatar : public QWidget {
public:
    Avatar(QString initials, QColor fill, QWidget *parent)
        : QWidget(parent), m_initials(std::move(initials)), m_fill(fill) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_fill);
        p.drawEllipse(rect());
        p.setPen(Qt::white);
        p.setFont(corpus::font(height() * 2 / 5, QFont::DemiBold));
        p.drawText(rect(), Qt::AlignCenter, m_initials);
    }

private:
    QString m_initials;
    QColor m_fill;
};

// Builds one window from widgets at fixed places, records the text each shows and renders it.
class Builder {
public:
    Builder(QString name, QSize size, const Theme &theme, qreal scale)
        : m_name(std::move(name)), m_theme(theme), m_scale(scale), m_root(std::make_unique<QWidget>()) {
        static const bool styled = [] {
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            return true;
        }();
        (void)styled;
        m_root->resize(size);
        m_root->setPalette(paletteFor(theme));
        m_root->setAutoFillBackground(true);
        m_root->setFont(font(13));
    }

    QWidget *root() const { return m_root.get(); }
    const Theme &theme() const { return m_theme; }

    // A plain panel filled with `fill`, with an optional border.
    QWidget *panel(QWidget *parent, QRect g, QColor fill, QColor border = {}) {
        auto *w = new QWidget(parent);
        w->setGeometry(g);
        w->setObjectName(QStringLiteral("panel"));
        QString css = QStringLiteral("#panel{background:%1;").arg(fill.name());
        if (border.isValid()) css += QStringLiteral("border:1px solid %1;border-radius:8px;").arg(border.name());
        w->setStyleSheet(css + QLatin1Char('}'));
        return w;
    }

    QLabel *label(QWidget *parent, QRect g, const QString &text, int px, QColor colour, int weight = QFont::Normal,
                  Role role = Role::text) {
        auto *l = new QLabel(text, parent);
        l->setGeometry(g);
        l->setFont(font(px, weight));
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, colour);
        l->setPalette(p);
        record(l, text, role);
        return l;
    }

    // A filled pill or button face with centred text.
    QLabel *badge(QWidget *parent, QRect g, const QString &text, QColor fill, QColor ink, int px = 12) {
        auto *l = new QLabel(text, parent);
        l->setGeometry(g);
        l->setAlignment(Qt::AlignCenter);
        l->setStyleSheet(
            QStringLiteral("QLabel{background:%1;color:%2;border-radius:%3px;font-family:Inter;font-size:%4px;"
                           "font-weight:600;}")
                .arg(fill.name(), ink.name())
                .arg(g.height() / 2)
                .arg(px));
        record(l, text, fill.lightness() < 160 ? Role::onFill : Role::text);
        return l;
    }

    QPushButton *button(QWidget *parent, QRect g, const QString &text, QColor fill = {}) {
        auto *b = new QPushButton(text, parent);
        b->setGeometry(g);
        if (fill.isValid()) {
            b->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:6px;"
                                            "font-family:Inter;font-size:13px;font-weight:600;}")
                                 .arg(fill.name()));
        }
        record(b, text, fill.isValid() ? Role::onFill : Role::text);
        return b;
    }

    QLineEdit *field(QWidget *parent, QRect g, const QString &text, const QString &placeholder = {},
                     Role role = Role::text) {
        auto *e = new QLineEdit(text, parent);
        e->setGeometry(g);
        e->setPlaceholderText(placeholder);
        record(e, text.isEmpty() ? placeholder : text, role);
        if (role == Role::sensitive || role == Role::notSensitive) {
            m_inked.push_back({m_lines.size() - 1,
                               [e](bool shown) { e->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::NoEcho); }});
        }
        return e;
    }

    // A value shown by a label whose pixels must be found exactly (see Builder::render).
    QLabel *value(QWidget *parent, QRect g, const QString &text, Role role, int px = 14) {
        QLabel *l = label(parent, g, text, px, m_theme.text, QFont::Medium, role);
        m_inked.push_back({m_lines.size() - 1, [l, text](bool shown) { l->setText(shown ? text : QString()); }});
        return l;
    }

    QComboBox *combo(QWidget *parent, QRect g, const QString &text) {
        auto *c = new QComboBox(parent);
        c->addItem(text);
        c->setGeometry(g);
        record(c, text);
        return c;
    }

    QCheckBox *check(QWidget *parent, QRect g, const QString &text, bool on) {
        auto *c = new QCheckBox(text, parent);
        c->setGeometry(g);
        c->setChecked(on);
        record(c, text);
        return c;
    }

    void record(QWidget *w, const QString &text, Role role = Role::text, QRect inWidget = {}) {
        m_pending.push_back({w, inWidget.isNull() ? w->rect() : inWidget, text, role});
        m_lines.append({text, {}, role, {}});
    }

    // A popup (a menu) drawn over the window at `at`, as it shows on screen; what it covers is not
    // part of the truth.
    void overlay(QWidget *popup, QPoint at) { m_overlays.push_back({popup, at}); }

    Screen render(bool smallText = false) {
        m_root->setAttribute(Qt::WA_DontShowOnScreen);
        m_root->show();
        QApplication::processEvents();
        Screen screen{m_name, draw(), {}, smallText};
        QList<QRectF> covered;
        for (const auto &o : m_overlays) covered.append(QRectF(QRect(o.at, o.popup->size())));
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            const Pending &p = m_pending[size_t(i)];
            m_lines[i].box = QRectF(QRect(p.widget->mapTo(m_root.get(), p.inWidget.topLeft()), p.inWidget.size()));
        }
        // The exact pixels of a value: what changes when it alone is hidden.
        for (const auto &[index, show] : m_inked) {
            show(false);
            const QImage without = draw();
            show(true);
            m_lines[index].ink = changedBox(screen.image, without, m_lines[index].box.toRect());
        }
        for (TruthLine line : m_lines) {
            const bool hidden =
                std::any_of(covered.begin(), covered.end(), [&](const QRectF &c) { return c.intersects(line.box); });
            if (hidden || line.text.trimmed().isEmpty()) continue;
            const auto scaled = [this](const QRectF &r) {
                return QRectF(r.x() * m_scale, r.y() * m_scale, r.width() * m_scale, r.height() * m_scale);
            };
            line.box = scaled(line.box);
            screen.lines.append(line);
        }
        for (const auto &o : m_overlays) {
            for (QAction *a : static_cast<QMenu *>(o.popup)->actions()) {
                if (a->isSeparator()) continue;
                QString text = a->text();
                if (!a->shortcut().isEmpty())
                    text += QLatin1Char(' ') + a->shortcut().toString(QKeySequence::NativeText);
                const QRectF g = QRectF(static_cast<QMenu *>(o.popup)->actionGeometry(a).translated(o.at));
                screen.lines.append(
                    {text,
                     QRectF(g.x() * m_scale, g.y() * m_scale, g.width() * m_scale, g.height() * m_scale),
                     Role::text,
                     {}});
            }
        }
        m_root->hide();
        return screen;
    }

private:
    QImage draw() {
        QImage image((QSizeF(m_root->size()) * m_scale).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(m_scale);
        image.fill(m_theme.window);
        m_root->render(&image);
        for (const auto &o : m_overlays) {
            QPainter p(&image);
            o.popup->render(&p, o.at);
            // The popup's shadow, one step of it: enough to set it off as a window does.
            p.setPen(QColor(0, 0, 0, 60));
            p.setBrush(Qt::NoBrush);
            p.drawRect(QRect(o.at, o.popup->size()).adjusted(-1, -1, 0, 0));
        }
        image.setDevicePixelRatio(1);
        return image;
    }

    // In pixels of the rendered image; `near` is in window coordinates.
    QRectF changedBox(const QImage &a, const QImage &b, QRect near) const {
        const QRect area =
            QRect((QPointF(near.topLeft()) * m_scale).toPoint(), (QSizeF(near.size()) * m_scale).toSize())
                .adjusted(-4, -4, 4, 4)
                .intersected(a.rect());
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            const QRgb *ra = reinterpret_cast<const QRgb *>(a.constScanLine(y));
            const QRgb *rb = reinterpret_cast<const QRgb *>(b.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                if (ra[x] == rb[x]) continue;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
        return right < 0 ? QRectF() : QRectF(QPointF(left, top), QPointF(right + 1, bottom + 1));
    }

    struct Pending {
        QWidget *widget;
        QRect inWidget;
        QString text;
        Role role;
    };
    struct Overlay {
        QWidget *popup;
        QPoint at;
    };

    QString m_name;
    Theme m_theme;
    qreal m_scale;
    std::unique_ptr<QWidget> m_root;
    std::vector<Pending> m_pending;
    QList<TruthLine> m_lines;
    std::vector<std::pair<qsizetype, std::function<void(bool)>>> m_inked;
    std::vector<Overlay> m_overlays;
};

// Records every visible item of a list (or table) view.
void recordItems(Builder &b, QListWidget *list, Role selectedRole = Role::onFill) {
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *item = list->item(i);
        const QRect r = list->visualItemRect(item).translated(list->viewport()->mapTo(list, QPoint(0, 0)));
        b.record(list, item->text(), item->isSelected() ? selectedRole : Role::text, r);
    }
}

void topBar(Builder &b, const QString &product, const QString &initials, const QString &name, QColor avatar) {
    const Theme &t = b.theme();
    QWidget *bar = b.panel(b.root(), QRect(0, 0, b.root()->width(), 56), t.bar);
    b.label(bar, QRect(24, 16, 220, 24), product, 16, t.barText, QFont::Bold, Role::onFill);
    QLineEdit *search = b.field(bar, QRect(300, 12, 320, 32), {}, QStringLiteral("Buscar na conta"));
    search->setStyleSheet(QStringLiteral("QLineEdit{background:#334155;color:#f1f5f9;border:none;border-radius:6px;"
                                         "padding-left:10px;}"));
    QPalette sp = search->palette();
    sp.setColor(QPalette::PlaceholderText, QColor(0xcbd5e1));
    search->setPalette(sp);
    b.label(bar, QRect(b.root()->width() - 300, 18, 60, 20), QStringLiteral("Ajuda"), 13, t.barText, QFont::Normal,
            Role::onFill);
    auto *a = new Avatar(initials, avatar, bar);
    a->setGeometry(b.root()->width() - 210, 12, 32, 32);
    b.record(a, initials, Role::onFill);
    b.label(bar, QRect(b.root()->width() - 170, 18, 150, 20), name, 13, t.barText, QFont::Medium, Role::avatarName);
}

Screen accountScreen(const Theme &t, qreal scale, const QString &name) {
    Builder b(name, QSize(1280, 800), t, scale);
    topBar(b, QStringLiteral("Pelicano Cloud"), QStringLiteral("AS"), QStringLiteral("Ana Souza"), QColor(0xea580c));

    auto *nav = new QListWidget(b.root());
    nav->setGeometry(0, 56, 240, 744);
    nav->setFrameShape(QFrame::NoFrame);
    nav->setFont(font(14));
    nav->setSpacing(4);
    for (const char *item :
         {"Visão geral", "Perfil", "Pagamentos", "Segurança", "Notificações", "Integrações", "Sair da conta"})
        nav->addItem(QString::fromUtf8(item));
    nav->setCurrentRow(1);
    recordItems(b, nav);

    QWidget *page = b.root();
    b.label(page, QRect(280, 84, 600, 34), QStringLiteral("Configurações da conta"), 24, t.text, QFont::Bold);
    b.label(page, QRect(280, 122, 600, 22), QStringLiteral("Atualize seus dados e preferências de pagamento."), 14,
            t.muted);

    const QStringList labels = {QStringLiteral("Nome completo"), QStringLiteral("Cargo"), QStringLiteral("Empresa")};
    const QStringList values = {QStringLiteral("Ana Beatriz Souza"), QStringLiteral("Gerente de produto"),
                                QStringLiteral("Padaria Pão Quente Ltda")};
    for (int i = 0; i < 3; ++i) {
        const int y = 170 + i * 76;
        b.label(page, QRect(280, y, 300, 20), labels[i], 13, t.text, QFont::Medium);
        b.field(page, QRect(280, y + 24, 420, 34), values[i]);
    }
    b.label(page, QRect(280, 398, 200, 20), QStringLiteral("Idioma"), 13, t.text, QFont::Medium);
    b.combo(page, QRect(280, 422, 200, 34), QStringLiteral("Português (Brasil)"));
    b.label(page, QRect(500, 398, 200, 20), QStringLiteral("Fuso horário"), 13, t.text, QFont::Medium);
    b.combo(page, QRect(500, 422, 200, 34), QStringLiteral("São Paulo (GMT-3)"));
    b.check(page, QRect(280, 480, 420, 24), QStringLiteral("Receber resumo semanal por e-mail"), true);
    b.check(page, QRect(280, 512, 420, 24), QStringLiteral("Mostrar dicas no editor"), false);
    b.button(page, QRect(280, 560, 110, 36), QStringLiteral("Cancelar"));
    b.button(page, QRect(404, 560, 170, 36), QStringLiteral("Salvar alterações"), QColor(0x2563eb));

    QWidget *card = b.panel(page, QRect(780, 170, 440, 250), t.panel, t.border);
    b.label(card, QRect(24, 20, 200, 18), QStringLiteral("Plano atual"), 12, t.muted);
    b.label(card, QRect(24, 44, 200, 28), QStringLiteral("Pro mensal"), 20, t.text, QFont::Bold);
    b.badge(card, QRect(176, 48, 56, 22), QStringLiteral("Ativo"), QColor(t.dark ? 0x14532d : 0xdcfce7),
            QColor(t.dark ? 0xbbf7d0 : 0x166534));
    b.label(card, QRect(24, 88, 300, 22), QStringLiteral("R$ 49,90 por mês"), 15, t.text, QFont::Medium);
    b.label(card, QRect(24, 114, 380, 20), QStringLiteral("Próxima cobrança em 05/04/2024"), 13, t.muted);
    b.button(card, QRect(24, 176, 150, 38), QStringLiteral("Alterar plano"), QColor(0x16a34a));
    b.label(card, QRect(196, 186, 150, 20), QStringLiteral("Ver faturas"), 13, QColor(t.dark ? 0x60a5fa : 0x2563eb),
            QFont::Medium);

    QWidget *danger = b.panel(page, QRect(780, 450, 440, 130), t.panel, t.border);
    b.label(danger, QRect(24, 18, 380, 22), QStringLiteral("Excluir conta"), 16, t.text, QFont::DemiBold);
    b.label(danger, QRect(24, 44, 400, 20), QStringLiteral("Esta ação apaga todos os seus dados."), 13, t.muted);
    b.button(danger, QRect(24, 76, 150, 34), QStringLiteral("Excluir conta"), QColor(0xdc2626));
    return b.render();
}

Screen ordersScreen() {
    const Theme &t = kLight;
    Builder b(QStringLiteral("pedidos-claro-1x"), QSize(1280, 800), t, 1);
    QWidget *bar = b.panel(b.root(), QRect(0, 0, 1280, 64), QColor(0xffffff));
    b.label(bar, QRect(24, 18, 200, 28), QStringLiteral("Pedidos"), 22, t.text, QFont::Bold);
    b.field(bar, QRect(700, 16, 300, 32), {}, QStringLiteral("Buscar pedidos"));
    b.button(bar, QRect(1020, 14, 110, 36), QStringLiteral("Exportar"));
    b.button(bar, QRect(1144, 14, 116, 36), QStringLiteral("Novo pedido"), QColor(0x7c3aed));

    b.badge(b.root(), QRect(24, 84, 96, 28), QStringLiteral("Todos 128"), QColor(0x111827), Qt::white, 13);
    b.badge(b.root(), QRect(132, 84, 120, 28), QStringLiteral("Pendentes 12"), QColor(0xe2e8f0), QColor(0x334155), 13);
    b.badge(b.root(), QRect(264, 84, 112, 28), QStringLiteral("Enviados 96"), QColor(0xe2e8f0), QColor(0x334155), 13);
    b.badge(b.root(), QRect(388, 84, 124, 28), QStringLiteral("Cancelados 20"), QColor(0xe2e8f0), QColor(0x334155), 13);

    const QStringList headers = {QStringLiteral("Pedido"), QStringLiteral("Data"), QStringLiteral("Cliente"),
                                 QStringLiteral("Cidade"), QStringLiteral("CEP"),  QStringLiteral("Valor"),
                                 QStringLiteral("Status")};
    const QList<QStringList> rows = {
        {"#48213", "12/03/2024", "Mariana Lima", "São Paulo", "01310-100", "R$ 1.250,00", "Enviado"},
        {"#48212", "12/03/2024", "João Pereira", "Curitiba", "80010-000", "R$ 89,90", "Pendente"},
        {"#48211", "11/03/2024", "Beatriz Costa", "Recife", "50030-230", "R$ 342,15", "Enviado"},
        {"#48210", "11/03/2024", "Carlos Andrade", "Porto Alegre", "90010-150", "R$ 2.019,00", "Cancelado"},
        {"#48209", "10/03/2024", "Fernanda Rocha", "Belo Horizonte", "30130-010", "R$ 57,40", "Enviado"},
        {"#48208", "10/03/2024", "Rafael Gomes", "Salvador", "40020-000", "R$ 715,80", "Entregue"},
        {"#48207", "09/03/2024", "Luiza Martins", "Fortaleza", "60060-170", "R$ 1.099,99", "Enviado"},
        {"#48206", "09/03/2024", "Pedro Almeida", "Manaus", "69005-040", "R$ 23,50", "Pendente"},
        {"#48205", "08/03/2024", "Camila Ribeiro", "Goiânia", "74003-010", "R$ 468,00", "Entregue"},
        {"#48204", "08/03/2024", "Thiago Barbosa", "Florianópolis", "88010-400", "R$ 3.200,00", "Enviado"},
    };
    auto *table = new QTableWidget(int(rows.size()), int(headers.size()), b.root());
    table->setGeometry(24, 132, 1232, 560);
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setShowGrid(false);
    table->setAlternatingRowColors(true);
    table->horizontalHeader()->setFont(font(13, QFont::DemiBold));
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    table->verticalHeader()->setDefaultSectionSize(46);
    const int widths[] = {120, 140, 220, 200, 150, 180, 180};
    for (int c = 0; c < headers.size(); ++c) table->setColumnWidth(c, widths[c]);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headers.size(); ++c) table->setItem(r, c, new QTableWidgetItem(rows[r][c]));
    }
    table->selectRow(3);
    QApplication::processEvents();
    QHeaderView *header = table->horizontalHeader();
    for (int c = 0; c < headers.size(); ++c) {
        const QRect r(header->sectionViewportPosition(c), 0, header->sectionSize(c), header->height());
        b.record(header, headers[c], Role::text, r);
    }
    const QPoint offset = table->viewport()->mapTo(table, QPoint(0, 0));
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < headers.size(); ++c) {
            const Role role = r == 3                                   ? Role::onFill
                              : (c == 1 || c == 4 || c == 5 || c == 0) ? Role::notSensitive
                                                                       : Role::text;
            b.record(table, rows[r][c], role, table->visualItemRect(table->item(r, c)).translated(offset));
        }
    }
    b.label(b.root(), QRect(24, 716, 400, 22), QStringLiteral("Mostrando 1 a 10 de 128 pedidos"), 13, t.muted);
    b.button(b.root(), QRect(1040, 710, 100, 34), QStringLiteral("Anterior"));
    b.button(b.root(), QRect(1156, 710, 100, 34), QStringLiteral("Próxima"));
    return b.render();
}

Screen editorScreen() {
    const Theme &t = kDark;
    Builder b(QStringLiteral("editor-menu-escuro-1x"), QSize(1280, 800), t, 1);
    auto *menuBar = new QMenuBar(b.root());
    menuBar->setGeometry(0, 0, 1280, 28);
    menuBar->setFont(font(13));
    QMenu *file = menuBar->addMenu(QStringLiteral("Arquivo"));
    for (const char *m : {"Editar", "Seleção", "Exibir", "Terminal", "Ajuda"}) menuBar->addMenu(QString::fromUtf8(m));
    QApplication::processEvents();

    auto *files = new QListWidget(b.root());
    files->setGeometry(0, 28, 260, 742);
    files->setFont(font(13));
    files->setFrameShape(QFrame::NoFrame);
    for (const char *f : {"EXPLORADOR", "pelicano", "CMakeLists.txt", "README.md", "LICENSE", "src", "main.cpp",
                          "Capture.cpp", "Capture.h", "Overlay.cpp", "Overlay.h", "tests", "CaptureTest.cpp"})
        files->addItem(QString::fromUtf8(f));
    files->setCurrentRow(6);

    auto *tabs = new QTabBar(b.root());
    tabs->setGeometry(260, 28, 1020, 34);
    tabs->setFont(font(13));
    for (const char *f : {"main.cpp", "Capture.cpp", "README.md"}) tabs->addTab(QString::fromUtf8(f));
    tabs->setExpanding(false);

    auto *code = new QPlainTextEdit(b.root());
    code->setGeometry(260, 62, 1020, 708);
    code->setFont(font(13, QFont::Normal, QStringLiteral("DejaVu Sans Mono")));
    code->setFrameShape(QFrame::NoFrame);
    code->setLineWrapMode(QPlainTextEdit::NoWrap);
    code->setPlainText(QStringLiteral("// Ponto de entrada do programa de captura.\n"
                                      "#include \"Capture.h\"\n"
                                      "\n"
                                      "int main(int argc, char *argv[])\n"
                                      "{\n"
                                      "    QApplication app(argc, argv);\n"
                                      "    Capture capture;\n"
                                      "    capture.setDelay(250);\n"
                                      "    if (!capture.start()) {\n"
                                      "        qWarning(\"Falha ao iniciar a captura\");\n"
                                      "        return 1;\n"
                                      "    }\n"
                                      "    return app.exec();\n"
                                      "}\n"));

    QWidget *status = b.panel(b.root(), QRect(0, 770, 1280, 30), QColor(0x1d4ed8));
    b.label(status, QRect(12, 6, 200, 18), QStringLiteral("main"), 12, Qt::white, QFont::Normal, Role::onFill);
    b.label(status, QRect(900, 6, 160, 18), QStringLiteral("Linha 8, Coluna 5"), 12, Qt::white, QFont::Normal,
            Role::onFill);
    b.label(status, QRect(1080, 6, 60, 18), QStringLiteral("UTF-8"), 12, Qt::white, QFont::Normal, Role::onFill);
    b.label(status, QRect(1160, 6, 60, 18), QStringLiteral("C++"), 12, Qt::white, QFont::Normal, Role::onFill);

    auto *menu = new QMenu(b.root());
    menu->setFont(font(13));
    const std::pair<const char *, const char *> entries[] = {
        {"Novo arquivo", "Ctrl+N"},      {"Abrir pasta", "Ctrl+O"}, {"Salvar", "Ctrl+S"},
        {"Salvar como", "Ctrl+Shift+S"}, {nullptr, nullptr},        {"Exportar como PDF", ""},
        {"Fechar janela", "Ctrl+W"},     {"Sair", "Ctrl+Q"}};
    for (const auto &[text, keys] : entries) {
        if (!text) {
            menu->addSeparator();
            continue;
        }
        QAction *a = menu->addAction(QString::fromUtf8(text));
        if (*keys) a->setShortcut(QKeySequence(QString::fromLatin1(keys)));
    }
    menu->setAttribute(Qt::WA_DontShowOnScreen);
    menu->resize(std::max(menu->sizeHint().width(), 260), menu->sizeHint().height());
    b.root()->show();
    QApplication::processEvents();
    const QRect arquivo = menuBar->actionGeometry(file->menuAction());
    b.record(menuBar, QStringLiteral("Arquivo"), Role::onFill, arquivo);
    for (QAction *a : menuBar->actions()) {
        if (a != file->menuAction()) b.record(menuBar, a->text(), Role::text, menuBar->actionGeometry(a));
    }
    b.overlay(menu, QPoint(arquivo.left(), 28));
    recordItems(b, files);
    for (int i = 0; i < tabs->count(); ++i) b.record(tabs, tabs->tabText(i), Role::text, tabs->tabRect(i));
    for (QTextBlock block = code->document()->begin(); block.isValid(); block = block.next()) {
        const QRect cursor = code->cursorRect(QTextCursor(block));
        const QRect line(0, cursor.top(), code->viewport()->width(), cursor.height());
        b.record(code, block.text(), Role::text, line.translated(code->viewport()->mapTo(code, QPoint(0, 0))));
    }
    return b.render();
}

Screen logScreen() {
    Builder b(QStringLiteral("log-11px-escuro-1x"), QSize(1100, 720), kDark, 1);
    auto *log = new QPlainTextEdit(b.root());
    log->setGeometry(0, 0, 1100, 720);
    log->setFont(font(11, QFont::Normal, QStringLiteral("DejaVu Sans Mono")));
    log->setFrameShape(QFrame::NoFrame);
    log->setLineWrapMode(QPlainTextEdit::NoWrap);
    QPalette p = log->palette();
    p.setColor(QPalette::Base, QColor(0x0d1117));
    p.setColor(QPalette::Text, QColor(0xc9d1d9));
    log->setPalette(p);
    QStringList lines;
    const char *levels[] = {"INFO ", "INFO ", "DEBUG", "WARN ", "INFO ", "ERROR"};
    const char *events[] = {
        "http GET /api/v1/pedidos?pagina=2 200 12ms",
        "fila captura.salvar concluida em 48ms (3 itens)",
        "cache miss chave=miniatura:48213 tamanho=176x110",
        "tentativa 2 de 5 ao enviar relatorio para s3://backup/2024/03",
        "usuario ana.souza entrou a partir de 189.44.12.7",
        "falha ao ler /var/lib/pelicano/indice.json: permissao negada",
        "http POST /api/v1/pedidos 201 87ms",
        "worker-3 processou 1250 eventos em 2.4s",
    };
    for (int i = 0; i < 46; ++i) {
        const QString time = QStringLiteral("2024-03-12 14:%1:%2.%3")
                                 .arg(2 + i / 7, 2, 10, QLatin1Char('0'))
                                 .arg((i * 13) % 60, 2, 10, QLatin1Char('0'))
                                 .arg((i * 137) % 1000, 3, 10, QLatin1Char('0'));
        lines << time + QLatin1Char(' ') + QString::fromLatin1(levels[i % 6]) + QStringLiteral(" [") +
                     QString::number(1200 + i * 7) + QStringLiteral("] ") + QString::fromLatin1(events[(i * 5) % 8]);
    }
    log->setPlainText(lines.join(QLatin1Char('\n')));
    b.root()->show();
    QApplication::processEvents();
    const int viewportHeight = log->viewport()->height();
    for (QTextBlock block = log->document()->begin(); block.isValid(); block = block.next()) {
        const QRect cursor = log->cursorRect(QTextCursor(block));
        if (cursor.bottom() > viewportHeight) break;
        const QRect line(0, cursor.top(), log->viewport()->width(), cursor.height());
        b.record(log, block.text(), Role::text, line.translated(log->viewport()->mapTo(log, QPoint(0, 0))));
    }
    return b.render(true);
}

Screen personalDataScreen() {
    const Theme &t = kLight;
    Builder b(QStringLiteral("dados-pessoais-claro-1x"), QSize(1280, 860), t, 1);
    topBar(b, QStringLiteral("Pelicano Pagamentos"), QStringLiteral("MR"), QStringLiteral("Marcos Reis"),
           QColor(0x0891b2));
    b.label(b.root(), QRect(40, 84, 600, 34), QStringLiteral("Cliente: Ana Beatriz Souza"), 24, t.text, QFont::Bold);
    b.label(b.root(), QRect(40, 122, 600, 22), QStringLiteral("Dados cadastrais e credenciais de integração."), 14,
            t.muted);

    QWidget *card = b.panel(b.root(), QRect(40, 164, 760, 660), t.panel, t.border);
    const std::tuple<const char *, const char *, Role> rows[] = {
        {"E-mail", "ana.souza@exemplo.com.br", Role::sensitive},
        {"CPF", "123.456.789-09", Role::sensitive},
        {"CNPJ", "12.345.678/0001-95", Role::sensitive},
        {"Telefone", "(11) 98765-4321", Role::sensitive},
        {"Celular", "+55 21 99876-5432", Role::sensitive},
        {"Cartão", "4111 1111 1111 1111", Role::sensitive},
        {"Chave da API", "sk-live_4eC39HqLyjWDarjtT1zdp7dc", Role::sensitive},
        {"Token do GitHub", "ghp_16C7e42F292c6912E7710c838347Ae178B", Role::sensitive},
        {"Chave pública", "pk_test-51HxYz8KdPq2LmNoRsTu", Role::sensitive},
        {"Nascimento", "14/08/1990", Role::notSensitive},
        {"CEP", "01310-100", Role::notSensitive},
        {"Último pedido", "#48213 em 12/03/2024", Role::notSensitive},
        {"Total gasto", "R$ 12.480,35", Role::notSensitive},
        {"Validade do cartão", "10/2027", Role::notSensitive},
    };
    int y = 20;
    bool asField = false;
    for (const auto &[name, value, role] : rows) {
        b.label(card, QRect(24, y + 8, 200, 20), QString::fromUtf8(name), 13, t.muted);
        // Values alternate between read-only fields and plain labels, as profile pages mix them.
        asField = !asField;
        if (asField) {
            QLineEdit *e = b.field(card, QRect(240, y, 480, 34), QString::fromUtf8(value), {}, role);
            e->setReadOnly(true);
        } else {
            b.value(card, QRect(240, y + 7, 480, 22), QString::fromUtf8(value), role);
        }
        y += 45;
    }
    QWidget *side = b.panel(b.root(), QRect(830, 164, 410, 220), t.panel, t.border);
    b.label(side, QRect(24, 20, 300, 22), QStringLiteral("Integrações"), 16, t.text, QFont::DemiBold);
    b.label(side, QRect(24, 52, 360, 20), QStringLiteral("Última sincronização há 5 minutos"), 13, t.muted);
    b.button(side, QRect(24, 100, 170, 36), QStringLiteral("Gerar nova chave"), QColor(0x0f766e));
    b.button(side, QRect(208, 100, 110, 36), QStringLiteral("Revogar"));
    return b.render();
}

} // namespace

QList<Screen> widgetScreens() {
    return {accountScreen(kLight, 1, QStringLiteral("conta-claro-1x")),
            accountScreen(kDark, 2, QStringLiteral("conta-escuro-2x")),
            ordersScreen(),
            editorScreen(),
            logScreen(),
            personalDataScreen()};
}

QList<Word> wordsOf(const QList<platform::TextLine> &lines) {
    QList<Word> words;
    for (const platform::TextLine &line : lines) {
        qsizetype start = 0;
        for (const QString &w : line.text.split(QLatin1Char(' '))) {
            if (!w.isEmpty()) {
                const std::optional<QRectF> box = line.boxOf(start, w.size());
                words.append({w, box.value_or(line.box)});
            }
            start += w.size() + 1;
        }
    }
    return words;
}

Score &Score::operator+=(const Score &o) {
    words += o.words;
    found += o.found;
    marks += o.marks;
    marksFound += o.marksFound;
    for (auto it = o.byMark.cbegin(); it != o.byMark.cend(); ++it) {
        byMark[it.key()].first += it.value().first;
        byMark[it.key()].second += it.value().second;
    }
    missed += o.missed;
    return *this;
}

namespace {

bool isMark(QChar c) {
    return c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('@') || c == QLatin1Char('.') ||
           c == QLatin1Char('/');
}

// The marks of `truth` a longest common subsequence with `read` keeps, by mark.
QHash<QChar, int> marksKept(const QString &truth, const QString &read) {
    const qsizetype n = truth.size(), m = read.size();
    std::vector<std::vector<int>> common(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j) {
            const size_t a = size_t(i), b = size_t(j);
            common[a][b] =
                truth[i] == read[j] ? common[a + 1][b + 1] + 1 : std::max(common[a + 1][b], common[a][b + 1]);
        }
    }
    // Walk one longest common subsequence and count the marks on it.
    QHash<QChar, int> kept;
    for (size_t a = 0, b = 0; a < size_t(n) && b < size_t(m);) {
        if (truth[qsizetype(a)] == read[qsizetype(b)]) {
            if (isMark(truth[qsizetype(a)])) ++kept[truth[qsizetype(a)]];
            ++a;
            ++b;
        } else if (common[a + 1][b] >= common[a][b + 1]) {
            ++a;
        } else {
            ++b;
        }
    }
    return kept;
}

} // namespace

Score score(const Screen &screen, const QList<Word> &read, std::optional<Role> only) {
    Score total;
    for (const TruthLine &line : screen.lines) {
        if (only && line.role != *only) continue;
        const QRectF area = line.box.adjusted(-3, -3, 3, 3);
        QList<Word> pool;
        for (const Word &w : read) {
            if (area.contains(w.box.center())) pool.append(w);
        }
        std::sort(pool.begin(), pool.end(), [](const Word &a, const Word &b) { return a.box.left() < b.box.left(); });
        QStringList poolTexts;
        for (const Word &w : pool) poolTexts.append(w.text);
        const QString joined = poolTexts.join(QLatin1Char(' '));
        for (const QString &w : line.text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            ++total.words;
            if (poolTexts.removeOne(w)) {
                ++total.found;
            } else {
                total.missed.append(w);
            }
        }
        for (const QChar c : line.text) {
            if (!isMark(c)) continue;
            ++total.marks;
            ++total.byMark[c].first;
        }
        const QHash<QChar, int> kept = marksKept(line.text, joined);
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            total.marksFound += it.value();
            total.byMark[it.key()].second += it.value();
        }
    }
    return total;
}

} // namespace corpus
