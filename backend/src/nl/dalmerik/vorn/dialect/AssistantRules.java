package nl.dalmerik.vorn.dialect;

import java.util.ArrayList;
import java.util.Collections;
import java.util.Hashtable;
import java.util.LinkedHashMap;
import java.util.List;
import java.util.Map;
import java.util.Set;

/**
 * The DDL rules of one database type: the column types it offers and which of them take a size, what its
 * indexes and constraints can do, its advanced options with the clause each choice writes, and how it
 * empties, drops and comments. The assistants write their statements from these answers, so that the text
 * is valid for the database.
 */
public abstract class AssistantRules {
    /** What an advanced option is set on. */
    public enum Subject { TABLE, INDEX, CONSTRAINT }

    /** An advanced option: its choices, the first one leaving the matter to the database. */
    static final class Option {
        final List<String> choices;
        final String clause; // filled with the chosen choice

        Option(String clause, String... choices) {
            this.clause = clause;
            this.choices = List.of(choices);
        }
    }

    final SqlForms forms;

    AssistantRules(SqlForms forms) {
        this.forms = forms;
    }

    public abstract List<String> types();

    public abstract String defaultColumnType();

    abstract Set<String> sizedTypes();

    Set<String> precisionTypes() {
        return Set.of();
    }

    Set<String> sizeRequiredTypes() {
        return Set.of();
    }

    /** Whether a column of the type (named in any case) is declared with a size. */
    public final boolean takesSize(String type) {
        return named(sizedTypes(), type);
    }

    /** Whether a column of the type (named in any case) is declared with a precision after its size. */
    public final boolean takesPrecision(String type) {
        return named(precisionTypes(), type);
    }

    /** Whether a column of the type (named in any case) must be declared with a size. */
    public final boolean needsSize(String type) {
        return named(sizeRequiredTypes(), type);
    }

    private static boolean named(Set<String> types, String type) {
        return type != null && types.stream().anyMatch(type::equalsIgnoreCase);
    }

    /** The clause that makes a column number itself; null where the database has none for such a column. */
    public abstract String autoNumberClause();

    public boolean constraintsSupportConditions() {
        return true;
    }

    public boolean constraintsSupportForeignKeys() {
        return true;
    }

    public boolean indexesSupportBitmap() {
        return false;
    }

    /** The index's own name is written bare (unqualified): it lives in its table's schema. */
    public boolean indexesAreLocalOnTable() {
        return true;
    }

    public boolean indexesSupportDirection() {
        return true;
    }

    /** The index is qualified with the schema, and the table after ON is not (SQLite's way). */
    public boolean indexQualifiesIndexNotTable() {
        return false;
    }

    public abstract String identifierQuoteString();

    Map<String, Option> tableOptions() {
        return Map.of();
    }

    Map<String, Option> indexOptions() {
        return Map.of();
    }

    Map<String, Option> constraintOptions() {
        return Map.of();
    }

    private Map<String, Option> optionsOf(Subject subject) {
        switch (subject) {
        case TABLE:
            return tableOptions();
        case INDEX:
            return indexOptions();
        default:
            return constraintOptions();
        }
    }

    /** The names of the advanced options of the subject, in the order they are offered. */
    public final List<String> optionNames(Subject subject) {
        return new ArrayList<>(optionsOf(subject).keySet());
    }

    /**
     * The choices of the advanced option of a table, index or constraint, the database's default first;
     * empty for an option the database does not have.
     */
    public final List<String> choices(String option) {
        for (Subject subject : Subject.values()) {
            Option found = optionsOf(subject).get(option);
            if (found != null)
                return found.choices;
        }
        return List.of();
    }

    /**
     * One statement that sets the table's comment, with its texts as the session's literals; null where
     * tables have none.
     */
    public abstract String commentSql(String qualifiedTable, String comment, String defaultSchema,
                                      SessionLiterals literals);

    /** The statement that empties a table. */
    public String truncateSql(String qualifiedTable, boolean cascade) {
        return "TRUNCATE TABLE " + qualifiedTable;
    }

    // What every database shares.

    static Map<String, Option> options(Object... nameThenOption) {
        Map<String, Option> options = new LinkedHashMap<>();
        for (int i = 0; i + 1 < nameThenOption.length; i += 2)
            options.put((String) nameThenOption[i], (Option) nameThenOption[i + 1]);
        return Collections.unmodifiableMap(options);
    }

    /**
     * The clauses of the values chosen for the subject's options, in the options' own order, joined by a
     * blank. A value left at the first choice writes nothing; a value that is not one of the option's
     * choices, an unknown option and an option without choices are skipped, so nothing but the rules' own
     * text reaches the statement.
     */
    public final String script(Subject subject, Hashtable<String, Object> chosen) {
        if (chosen == null)
            return "";
        StringBuilder text = new StringBuilder();
        for (Map.Entry<String, Option> entry : optionsOf(subject).entrySet()) {
            Option option = entry.getValue();
            Object value = chosen.get(entry.getKey());
            if (option.choices.isEmpty() || !(value instanceof String) || !option.choices.contains(value)
                || value.equals(option.choices.get(0)))
                continue;
            if (text.length() > 0)
                text.append(' ');
            text.append(String.format(option.clause, value));
        }
        return text.toString();
    }
}
