package nl.dalmerik.vorn.dialect;

import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.AssistantRules;
import nl.dalmerik.vorn.Dialect;

/**
 * SQLite's DDL: type affinities without sizes, no table comments, no self-numbering clause outside an
 * inline INTEGER PRIMARY KEY, the schema on the index rather than on its table, and DELETE for TRUNCATE.
 */
final class SQLiteAssistantRules extends AssistantRules {
    SQLiteAssistantRules(Dialect dialect) {
        super(dialect);
    }

    @Override
    protected List<String> types() {
        return List.of("INTEGER", "TEXT", "REAL", "NUMERIC", "BLOB");
    }

    @Override
    protected String defaultColumnType() {
        return "TEXT";
    }

    @Override
    protected Set<String> sizedTypes() {
        return Set.of();
    }

    @Override
    protected String autoNumberClause() {
        return null;
    }

    @Override
    protected boolean indexesAreLocalOnTable() {
        return false;
    }

    @Override
    protected boolean indexQualifiesIndexNotTable() {
        return true;
    }

    @Override
    protected String identifierQuoteString() {
        return "\"";
    }

    @Override
    protected Map<String, Option> tableOptions() {
        return options("Row identity", new Option("%s", "Default", "WITHOUT ROWID"));
    }

    @Override
    protected String commentSql(String qualifiedTable, String comment, String defaultSchema) {
        return null;
    }

    @Override
    protected String truncateSql(String qualifiedTable, boolean cascade) {
        return "DELETE FROM " + qualifiedTable;
    }
}
