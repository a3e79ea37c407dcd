/*
 * Shows a warning strip (icon, wrapping text, close button) about settings that could not be read,
 * and keeps its text in step with the unreadable keys. The constructor reads the file and
 * kept-aside paths once, connects keysChanged to follow, starts hidden and runs follow once.
 * follow rebuilds the message on each call and hides the strip when nothing is left to say. It
 * shows the strip only when something not told before appears, tracked across calls in m_fileTold
 * and m_told.
 */
#include "app/SettingsNotice.h"

#include "core/Localization.h"
#include "core/UnreadableSettings.h"
#include "platform/ShownPath.h"
#include "platform/UserDefaults.h"
#include "widgets/Buttons.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"
#include "widgets/ThemedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include <utility>

SettingsNotice::SettingsNotice(const platform::UserDefaults &defaults, const UnreadableSettings &unreadable,
                               QWidget *parent)
    : QWidget(parent), m_unreadable(unreadable), m_file(defaults.filePath()), m_keptAside(defaults.keptAsidePath()) {
    setObjectName(QStringLiteral("settingsNotice"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(10);
    auto *icon = new QLabel(this);
    icon->setPixmap(
        Icons::pixmap(QStringLiteral("exclamationmark.triangle"), 14, Theme::warning(), devicePixelRatioF()));
    row->addWidget(icon, 0, Qt::AlignTop);
    m_text = themedLabel(QString(), Theme::font(12), Theme::text(), this);
    m_text->setObjectName(QStringLiteral("settingsNoticeText"));
    m_text->setWordWrap(true);
    row->addWidget(m_text, 1);
    auto *close = new CloseNoticeButton(this);
    close->setObjectName(QStringLiteral("settingsNoticeClose"));
    // Closing only hides the strip; follow shows it again when a key not yet told of arrives.
    connect(close, &QPushButton::clicked, this, &QWidget::hide);
    row->addWidget(close, 0, Qt::AlignTop);
    // The file is set aside once, at start; single values at start or as the file is edited.
    connect(&unreadable, &UnreadableSettings::keysChanged, this, &SettingsNotice::follow);
    // Hidden first, so the strip appears only if follow below finds something new to tell.
    setVisible(false);
    follow();
}

void SettingsNotice::follow() {
    const QStringList &keys = m_unreadable.keys();
    QStringList texts;
    if (!m_keptAside.isEmpty())
        texts << L(LKey("As configurações não puderam ser lidas e voltaram ao padrão. O arquivo antigo foi guardado "
                        "como “%@”.",
                        {platform::shownPath(m_keptAside)}));
    if (!keys.isEmpty()) {
        const QString file = platform::shownPath(m_file);
        if (keys.size() == 1) {
            texts << L(LKey("O valor de “%@” em “%@” não pôde ser lido, e o padrão vale no lugar dele. Ele fica no "
                            "arquivo até você mudar essa configuração.",
                            {keys.first(), file}));
        } else {
            QStringList quoted;
            // For keys a and b, this gives “a”, “b” in the plural sentence.
            for (const QString &key : keys) quoted << QStringLiteral("“%1”").arg(key);
            texts << L(LKey("Os valores de %@ em “%@” não puderam ser lidos, e os padrões valem no lugar deles. Eles "
                            "ficam no arquivo até você mudar essas configurações.",
                            {quoted.join(QStringLiteral(", ")), file}));
        }
    }
    // A key that left (the user chose a value) and comes back (the file edited again) is news again.
    m_told.removeIf([&](const QString &key) { return !keys.contains(key); });
    m_text->setText(texts.join(QLatin1Char(' ')));
    if (texts.isEmpty()) {
        hide();
        return;
    }
    // std::exchange marks the kept-aside file as told, so it counts as news only the first time.
    bool news = !m_keptAside.isEmpty() && !std::exchange(m_fileTold, true);
    for (const QString &key : keys) {
        if (m_told.contains(key)) continue;
        m_told << key;
        news = true;
    }
    // With nothing new, the text updates but a strip the user closed stays closed.
    if (news) show();
}

void SettingsNotice::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), Theme::raised());
    // A one-pixel line along the bottom, coloured by blending lineStrong over the raised
    // background.
    p.fillRect(QRect(0, height() - 1, width(), 1), Theme::over(Theme::lineStrong(), Theme::raised()));
}
