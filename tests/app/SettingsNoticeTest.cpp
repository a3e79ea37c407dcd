#include "app/SettingsNotice.h"

#include "core/Settings.h"
#include "core/UnreadableSettings.h"
#include "platform/StringTables.h"
#include "platform/UserDefaults.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(SettingsNoticeTest, ASettingsFileSetAsideIsNamedAtTheTopOfTheWindowUntilClosed) {
    testsupport::TempFolder temp;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    // One value the file cannot hold (a number past any double, a byte that is not UTF-8): the whole
    // file is set aside and every setting starts over.
    for (const QByteArray &bytes : {QByteArray(R"({"values":{"hasCompletedOnboarding":{"type":"bool","value":true},)"
                                               R"("x":{"type":"double","value":1e999}}})"),
                                    QByteArray("{\"values\":{\"t\":{\"type\":\"string\",\"value\":\"\xff\"}}}")}) {
        ASSERT_TRUE(temp.write(QStringLiteral("defaults.json"), bytes));
        platform::UserDefaults defaults(temp.file(QStringLiteral("defaults.json")));
        const QString aside = defaults.keptAsidePath();
        ASSERT_FALSE(aside.isEmpty()) << bytes.toStdString();
        UnreadableSettings unreadable(defaults);
        auto *notice = new SettingsNotice(defaults, unreadable, &window);
        column->addWidget(notice);
        window.show();
        EXPECT_TRUE(notice->isVisible());
        const QString text = testsupport::namedChild<QLabel>(*notice, "settingsNoticeText")->text();
        EXPECT_TRUE(text.startsWith(QStringLiteral("As configurações não puderam ser lidas"))) << text.toStdString();
        EXPECT_TRUE(text.contains(aside)) << text.toStdString();
        testsupport::namedChild<QAbstractButton>(*notice, "settingsNoticeClose")->click();
        EXPECT_FALSE(notice->isVisible());
        ASSERT_TRUE(QFile::remove(aside));
    }

    // A file that reads: nothing to say.
    platform::UserDefaults fine(temp.file(QStringLiteral("defaults.json")));
    ASSERT_TRUE(fine.keptAsidePath().isEmpty());
    UnreadableSettings nothing(fine);
    auto *quiet = new SettingsNotice(fine, nothing, &window);
    column->addWidget(quiet);
    EXPECT_FALSE(quiet->isVisible());
}

// Values edited by hand that a setting cannot take (a keep limit below zero, a word or an integer too
// large for the file's integers, a lifetime the quick panel does not have): each setting reads as its default, the
// values stay in the file through every other change, and the user reads which settings once; a
// setting the user then chooses is theirs again.
TEST(SettingsNoticeTest, ValuesThatCannotBeReadAreNamedOnceAndKeptUntilTheUserChangesThem) {
    const auto restore = qScopeGuard([] { platform::StringTables::setCurrentLanguage({}); });
    testsupport::TempFolder temp;
    const QString path = temp.file(QStringLiteral("defaults.json"));
    const QByteArray lifetime = R"("quick.lifetime":{"type":"int","value":"45"})";
    const auto onDisk = [&](const QString &key) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("values")).toObject().value(key);
    };
    for (const QByteArray &keep :
         {QByteArray(R"({"type":"int","value":"-5"})"), QByteArray(R"({"type":"int","value":-1})"),
          QByteArray(R"({"type":"string","value":"abc"})"), QByteArray(R"({"type":"int","value":1e30})"),
          QByteArray(R"({"type":"int","value":"1e30"})")}) {
        SCOPED_TRACE(keep.toStdString());
        const char *language = keep.contains("abc") ? "en" : "pt-BR";
        platform::StringTables::setCurrentLanguage(QString::fromLatin1(language));
        ASSERT_TRUE(temp.write(QStringLiteral("defaults.json"),
                               R"({"format":1,"values":{"history.keep":)" + keep + "," + lifetime +
                                   R"(,"greetingEnabled":{"type":"bool","value":true}}})"));
        const QJsonValue keptKeep = QJsonDocument::fromJson("[" + keep + "]").array().first();
        testsupport::LoggedMessages log;
        platform::UserDefaults defaults(path);
        UnreadableSettings unreadable(defaults);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *notice = new SettingsNotice(defaults, unreadable, &window);
        column->addWidget(notice);
        window.show();

        // The defaults apply, and the strip names both settings and the file, in the user's language.
        EXPECT_EQ(Settings::historyKeep.value(defaults), 500);
        EXPECT_EQ(Settings::quickLifetime.value(defaults), QuickLifetime::medium);
        ASSERT_TRUE(notice->isVisible());
        const auto text = [&] { return testsupport::namedChild<QLabel>(*notice, "settingsNoticeText")->text(); };
        EXPECT_TRUE(text().contains(QStringLiteral("“quick.lifetime”, “history.keep”")) && text().contains(path))
            << text().toStdString();
        EXPECT_TRUE(text().startsWith(qstrcmp(language, "en") == 0 ? QStringLiteral("The values of")
                                                                   : QStringLiteral("Os valores de")))
            << text().toStdString();

        // Other settings change, the strip is closed: the values stay as they were, and nothing is told
        // or logged again.
        testsupport::namedChild<QAbstractButton>(*notice, "settingsNoticeClose")->click();
        Settings::greetingEnabled.set(false, defaults);
        Settings::sidebarCollapsed.set(true, defaults);
        EXPECT_EQ(onDisk(QStringLiteral("history.keep")), keptKeep);
        EXPECT_EQ(onDisk(QStringLiteral("quick.lifetime")).toObject().value(QStringLiteral("value")),
                  QJsonValue(QStringLiteral("45")));
        EXPECT_FALSE(notice->isVisible());
        const auto naming = [&](const char *key) {
            qsizetype count = 0;
            for (const testsupport::LoggedMessages::Message &message : log.in(QStringLiteral("pelicarta.core")))
                if (message.text.contains(QLatin1String(key))) ++count;
            return count;
        };
        EXPECT_EQ(naming("history.keep"), 1);
        EXPECT_EQ(naming("quick.lifetime"), 1);

        // The user chooses a keep limit: that value is theirs; the other one stays set aside.
        Settings::historyKeep.set(20, defaults);
        EXPECT_EQ(onDisk(QStringLiteral("history.keep")).toObject().value(QStringLiteral("value")),
                  QJsonValue(QStringLiteral("20")));
        EXPECT_EQ(unreadable.keys(), QStringList{QStringLiteral("quick.lifetime")});
        EXPECT_FALSE(text().contains(QStringLiteral("history.keep")));
        EXPECT_FALSE(notice->isVisible());
        // Edited again by hand while the program runs: told, and logged, once more.
        defaults.setInt(Settings::historyKeep.key(), -1);
        EXPECT_TRUE(notice->isVisible());
        EXPECT_EQ(naming("history.keep"), 2);
        // Both chosen: nothing is left to tell.
        Settings::historyKeep.set(100, defaults);
        Settings::quickLifetime.set(QuickLifetime::long_, defaults);
        EXPECT_TRUE(unreadable.keys().isEmpty());
        EXPECT_FALSE(notice->isVisible());
    }
}
