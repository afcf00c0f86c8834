package nl.dalmerik.vorn.values;

import java.sql.Types;

/** How the values of a column are read and what type code the native side sees for it. */
public enum ValueKind {
    TEXT("S"),
    CHARACTER_LOB("C"),
    BINARY("B"),
    PLAIN_NUMBER("N"),
    EXACT_NUMBER("N"),
    SINGLE_FLOAT("N"),
    DOUBLE_FLOAT("N"),
    DATE("D"),
    TIMESTAMP("D"),
    ZONED_TIMESTAMP("D"),
    TIME("D"),
    BOOLEAN("O"),
    OTHER("O");

    /** "S" string, "N" number, "D" date and time, "B" binary, "C" character large object, "O" other. */
    public final String code;

    ValueKind(String code) {
        this.code = code;
    }

    /** Values a sort or a comparison can use; large objects cannot be ordered everywhere. */
    public boolean searchable() {
        return this != BINARY && this != CHARACTER_LOB;
    }

    /**
     * The kind of a column's values by its JDBC type: TEXT for every character type that is no large object
     * by that type alone, EXACT_NUMBER for every decimal. The dialect tells which of those hold character
     * large objects, and which decimals its driver writes plainly (see Transfers.kindOf).
     */
    public static ValueKind ofJdbcType(int jdbcType, int precision) {
        switch (jdbcType) {
        case Types.CHAR:
        case Types.VARCHAR:
        case Types.NCHAR:
        case Types.NVARCHAR:
            return TEXT;
        case Types.CLOB:
        case Types.NCLOB:
        case Types.LONGVARCHAR:
        case Types.LONGNVARCHAR:
            return CHARACTER_LOB;
        case Types.BINARY:
        case Types.VARBINARY:
        case Types.LONGVARBINARY:
        case Types.BLOB:
            return BINARY;
        case Types.TINYINT:
        case Types.SMALLINT:
        case Types.INTEGER:
        case Types.BIGINT:
            return PLAIN_NUMBER;
        case Types.DECIMAL:
        case Types.NUMERIC:
            return EXACT_NUMBER;
        case Types.REAL:
            return SINGLE_FLOAT;
        case Types.FLOAT:
        case Types.DOUBLE:
            return DOUBLE_FLOAT;
        case Types.DATE:
            return DATE;
        case Types.TIMESTAMP:
            return TIMESTAMP;
        case Types.TIMESTAMP_WITH_TIMEZONE:
            return ZONED_TIMESTAMP;
        case Types.TIME:
        case Types.TIME_WITH_TIMEZONE:
            return TIME;
        case Types.BOOLEAN:
            return BOOLEAN;
        case Types.BIT:
            return precision <= 1 ? BOOLEAN : OTHER;
        default:
            return OTHER;
        }
    }
}
