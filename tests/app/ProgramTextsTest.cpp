// The program's own texts (sources, backend, resources) keep clear of misspellings users have
// reported and of places that exist only on another platform.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>

namespace
{

TEST(ProgramTextsTest, NoReportedMisspellingOrForeignPlatformPlaceInTheProgramsTexts)
{
    const QString source = qEnvironmentVariable("VORN_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    // Whole words, case-insensitive: each was once shown to a user.
    const QStringList banned = {"occured",
                                "trying update",
                                "succesful",
                                "succesfully",
                                "utilites",
                                "keychain access",
                                "read-only resultset",
                                "can not be",
                                "sure don't",
                                "A file of Vorn",
                                "choose Change Settings",
                                "narrowing you",
                                "non imported",
                                "Standby while",
                                "don't wish to",
                                "an configuration",
                                "printjob",
                                "rollback the changes",
                                "Below you edit",
                                "Below you view",
                                "navigation on left"};
    QStringList found;
    for (const char *folder : {"src", "backend/src", "resources", "preview"}) {
        QDirIterator files(source + "/" + folder,
                           {"*.cpp", "*.h", "*.java", "*.html", "*.plist", "*.desktop"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            const QString text = QString::fromUtf8(file.readAll());
            for (const QString &word : banned) {
                const QRegularExpression pattern("\\b" + QRegularExpression::escape(word) + "\\b",
                                                 QRegularExpression::CaseInsensitiveOption);
                if (text.contains(pattern))
                    found << file.fileName().mid(source.size() + 1) + ": " + word;
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// A question mark, a colon and an ellipsis follow their last word without a space, in every text a user
// reads: a literal ending in " ?", " :", " ..." or " …" (or one of them before a line break) is one.
TEST(ProgramTextsTest, NoSpaceBeforeAQuestionMarkAColonOrAnEllipsis)
{
    const QString source = qEnvironmentVariable("VORN_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    const QRegularExpression spaced(R"re("[^"\n]*\w (\?|:|\.\.\.|…)(\\n|"))re");
    QStringList found;
    // The backend's texts are SQL, where " ?" is a parameter.
    for (const char *folder : {"src", "resources"}) {
        QDirIterator files(source + "/" + folder, {"*.cpp", "*.h", "*.html"}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
            QRegularExpressionMatchIterator hits = spaced.globalMatch(QString::fromUtf8(file.readAll()));
            while (hits.hasNext())
                found << file.fileName().mid(source.size() + 1) + ": " + hits.next().captured(0);
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The release notes tell Oracle users what the README tells them: where the driver goes.
TEST(ProgramTextsTest, ReleaseNotesPutTheOracleDriverWhereTheReadmeDoes)
{
    QFile notes(qEnvironmentVariable("VORN_SOURCE_DIR") + "/resources/app/ReleaseNotes.html");
    ASSERT_TRUE(notes.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(notes.readAll());
    EXPECT_TRUE(text.contains("~/.local/share/Vorn/Drivers/")) << text.toStdString();
    EXPECT_TRUE(text.contains("VORN_DRIVERS"));
    EXPECT_FALSE(text.contains("class path"));
}

} // namespace
