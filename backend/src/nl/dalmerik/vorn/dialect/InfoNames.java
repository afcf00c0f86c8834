package nl.dalmerik.vorn.dialect;

/**
 * The one place where the info queries write object names into SQL text; everything else is bound as a
 * parameter. Names are always quoted, with the dialect's own identifier quotes.
 */
public final class InfoNames {
    private InfoNames() {}

    public static String quote(Dialect dialect, String name) {
        return dialect.sqlForms().quoted(name == null ? "" : name);
    }

    /** schema.name, each part quoted; the name alone without a schema. */
    public static String qualified(Dialect dialect, String schema, String name) {
        if (schema == null || schema.isEmpty())
            return quote(dialect, name);
        return quote(dialect, schema) + "." + quote(dialect, name);
    }
}
