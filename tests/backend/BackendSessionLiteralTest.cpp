// The INSERT text an import writes is run in the same session, whose literals may or may not read a
// backslash as an escape (MySQL's NO_BACKSLASH_ESCAPES, PostgreSQL's standard_conforming_strings): each
// value's literal reads back as the value, checked by the database itself, in either mode.
#include "BackendTestSupport.h"
#include "client/VornImporterClient.h"

#include <gtest/gtest.h>

namespace
{

class BackendImportLiteralTest : public DatabaseTest
{
};

VORN_FOR_EVERY_DATABASE(BackendImportLiteralTest);

TEST_P(BackendImportLiteralTest, TextLiteralsReadBackAsTheValueInEitherEscapingMode)
{
    // The statement that turns the session's other way of reading backslashes on; none for SQLite.
    const QString otherMode =
        GetParam() == "PostgreSQL" ? "SET standard_conforming_strings = off"
        : GetParam() == "MySQL" ? "SET SESSION sql_mode = CONCAT(@@SESSION.sql_mode, ',NO_BACKSLASH_ESCAPES')"
                                : QString();
    const QStringList values{"C:\\temp\\new", "it's", "a\\'b", "ends in \\", "\\n is no line feed", "plain"};
    std::unique_ptr<TestRootClient> root = connectedClient(1);
    for (const bool switched : {false, true}) {
        SCOPED_TRACE(switched ? "other mode" : "default mode");
        if (switched) {
            if (otherMode.isNull())
                continue;
            ASSERT_TRUE(root->run(otherMode));
        }
        const std::shared_ptr<VornImporterClient> importer = root->importer();
        for (const QString &value : values) {
            SCOPED_TRACE(value.toStdString());
            const QString literal = importer->safeColumnValue(value, "S");
            EXPECT_EQ(valueOf(*root, "SELECT " + literal), value) << literal.toStdString();
        }
    }
}

} // namespace
