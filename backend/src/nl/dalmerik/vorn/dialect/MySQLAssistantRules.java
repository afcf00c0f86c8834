package nl.dalmerik.vorn.dialect;

import java.util.List;
import java.util.Map;
import java.util.Set;
import nl.dalmerik.vorn.AssistantRules;
import nl.dalmerik.vorn.Dialect;

/** MySQL's and MariaDB's DDL: index names per table, table options after the column list. */
final class MySQLAssistantRules extends AssistantRules {
    MySQLAssistantRules(Dialect dialect) {
        super(dialect);
    }

    @Override
    protected List<String> types() {
        return List.of("VARCHAR", "CHAR", "TEXT", "MEDIUMTEXT", "LONGTEXT", "TINYINT", "SMALLINT", "INT", "BIGINT",
                       "DECIMAL", "FLOAT", "DOUBLE", "BIT", "DATE", "DATETIME", "TIMESTAMP", "TIME", "BINARY",
                       "VARBINARY", "BLOB", "LONGBLOB");
    }

    @Override
    protected String defaultColumnType() {
        return "VARCHAR";
    }

    @Override
    protected Set<String> sizedTypes() {
        return Set.of("VARCHAR", "CHAR", "TINYINT", "SMALLINT", "INT", "BIGINT", "DECIMAL", "FLOAT", "DOUBLE", "BIT",
                      "DATETIME", "TIMESTAMP", "TIME", "BINARY", "VARBINARY");
    }

    @Override
    protected Set<String> precisionTypes() {
        return Set.of("DECIMAL", "FLOAT", "DOUBLE");
    }

    @Override
    protected Set<String> sizeRequiredTypes() {
        return Set.of("VARCHAR", "VARBINARY");
    }

    @Override
    protected String autoNumberClause() {
        return "auto_increment";
    }

    @Override
    protected String identifierQuoteString() {
        return "`";
    }

    @Override
    protected Map<String, Option> tableOptions() {
        return options("Engine", new Option("ENGINE=%s", "Default", "InnoDB", "MyISAM", "MEMORY", "ARCHIVE"),
                       "Character set", new Option("DEFAULT CHARSET=%s", "Default", "utf8mb4", "latin1", "ascii"),
                       "Row format",
                       new Option("ROW_FORMAT=%s", "Default", "DYNAMIC", "COMPACT", "COMPRESSED", "REDUNDANT"));
    }

    @Override
    protected Map<String, Option> indexOptions() {
        return options("Index type", new Option("USING %s", "Default", "BTREE", "HASH"));
    }

    @Override
    protected String commentSql(String qualifiedTable, String comment, String defaultSchema) {
        return "ALTER TABLE " + qualifiedTable + " COMMENT = " + dialect.quoteLiteral(comment);
    }
}
