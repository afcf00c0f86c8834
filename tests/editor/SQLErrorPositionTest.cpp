// The place a database's error message names, found in the statement as the user wrote it. The
// messages are the ones the test servers and SQLite give (see the backend run in
// SQLEditorControllerBackendTest for the real ones).
#include "EditorTestSupport.h"

#include "editor/SQLEditorTextStorage.h"
#include "editor/SQLErrorPosition.h"

#include <gtest/gtest.h>

namespace
{

SQLParserComponentList componentsOf(const QString &sql, const QString &connectionType)
{
    SQLEditorTextStorage storage;
    storage.setDialectForConnectionType(connectionType);
    storage.replaceContents(sql);
    return storage.parsedComponents();
}

} // namespace

TEST(SQLErrorPosition, TheMessagesPlaceIsFoundInTheStatementAsWritten)
{
    EditorTestSupport::writeDefaultPreferences();
    const struct {
        const char *type;
        QString sql;
        QString message;
        // The text from the place on; null: no place.
        QString from;
    } cases[] = {
        // PostgreSQL counts characters of the trimmed text from 1; an emoji is one character there and
        // two here, and a parameter is "$1" there.
        {"PostgreSQL", "\n  selec 1", "ERROR: syntax error at or near \"selec\"\n  Position: 1", "selec 1"},
        {"PostgreSQL", "SELECT '😀' AS e, x FROM t", "ERROR: column \"x\" does not exist\n  Position: 18",
         "x FROM t"},
        {"PostgreSQL", "SELECT :first, :second frm t",
         "ERROR: syntax error at or near \"frm\"\n  Position: 15", "frm t"},
        {"PostgreSQL", "SELECT (1", "ERROR: syntax error at end of input\n  Position: 10", ""},
        {"PostgreSQL", "SELECT f()", "ERROR: bad\n  Where: PL/pgSQL function f()\n  Internal Position: 4",
         QString()},
        // MySQL quotes the text from the place on and names the line of the text it received.
        {"MySQL", "SELECT 1;\n", "", QString()},
        {"MySQL", "\nSELECT *\nFRM t\nWHERE a = 1",
         "You have an error in your SQL syntax; check the manual that corresponds to your MariaDB server "
         "version for the right syntax to use near 'FRM t\nWHERE a = 1' at line 2",
         "FRM t\nWHERE a = 1"},
        {"MySQL", "SELECT 'it''s' FRM t", "You have an error in your SQL syntax; ... near 'FRM t' at line 1",
         "FRM t"},
        {"MySQL", "SELECT (1", "You have an error in your SQL syntax; ... to use near '' at line 1", ""},
        // SQLite names the word.
        {"SQLite", "SELECT 1;\n selec 2",
         "[SQLITE_ERROR] SQL error or missing database (near \"selec\": syntax error)", "selec 2"},
        {"SQLite", "SELECT (1", "[SQLITE_ERROR] SQL error or missing database (incomplete input)", ""},
        {"SQLite", "SELECT x FROM t", "[SQLITE_ERROR] SQL error or missing database (no such table: t)",
         QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql.toStdString() + " / " + c.message.toStdString());
        const SQLParserComponentList statement = componentsOf(c.sql, c.type);
        QString source;
        for (const SQLParserComponentPtr &component : statement)
            source += component->string();
        const std::optional<qsizetype> at = SQLErrorPosition::locate(statement, c.message);
        if (c.from.isNull()) {
            EXPECT_FALSE(at.has_value()) << *at;
            continue;
        }
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(source.mid(*at).trimmed(), c.from);
    }
}
