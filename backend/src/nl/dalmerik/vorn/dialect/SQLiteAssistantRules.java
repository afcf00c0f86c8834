package nl.dalmerik.vorn.dialect;

import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * SQLite's DDL: type affinities without sizes, no table comments, no self-numbering clause outside an
 * inline INTEGER PRIMARY KEY, the schema on the index rather than on its table, and DELETE for TRUNCATE.
 */
final class SQLiteAssistantRules extends AssistantRules {
    SQLiteAssistantRules(SqlForms forms) {
        super(forms);
    }

    @Override
    public List<String> types() {
        return List.of("INTEGER", "TEXT", "REAL", "NUMERIC", "BLOB");
    }

    @Override
    public String defaultColumnType() {
        return "TEXT";
    }

    @Override
    Set<String> sizedTypes() {
        return Set.of();
    }

    @Override
    public String autoNumberClause() {
        return null;
    }

    @Override
    public boolean indexesAreLocalOnTable() {
        return false;
    }

    @Override
    public boolean indexQualifiesIndexNotTable() {
        return true;
    }

    @Override
    public String identifierQuoteString() {
        return "\"";
    }

    @Override
    Map<String, Option> tableOptions() {
        return options("Row identity", new Option("%s", "Default", "WITHOUT ROWID"));
    }

    @Override
    public String commentSql(String qualifiedTable, String comment, String defaultSchema,
                             SessionLiterals literals) {
        return null;
    }

    @Override
    public String truncateSql(String qualifiedTable, boolean cascade) {
        return "DELETE FROM " + qualifiedTable;
    }
}
