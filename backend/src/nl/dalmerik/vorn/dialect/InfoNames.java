package nl.dalmerik.vorn.dialect;

/**
 * The one place where the info queries write object names into SQL text; everything else is bound as a
 * parameter. Names are always quoted, with the database's own identifier quotes.
 */
public final class InfoNames {
    private InfoNames() {}

    public static String quote(SqlForms forms, String name) {
        return forms.quoted(name == null ? "" : name);
    }

    /** schema.name, each part quoted; the name alone without a schema. */
    public static String qualified(SqlForms forms, String schema, String name) {
        if (schema == null || schema.isEmpty())
            return quote(forms, name);
        return quote(forms, schema) + "." + quote(forms, name);
    }
}
