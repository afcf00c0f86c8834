package nl.dalmerik.vorn.session;

import java.sql.DatabaseMetaData;
import java.sql.SQLException;
import java.util.LinkedHashSet;
import java.util.Locale;
import java.util.Objects;
import java.util.Set;
import java.util.Vector;
import nl.dalmerik.vorn.catalog.CatalogCache;
import nl.dalmerik.vorn.connection.ConnectionTarget;
import nl.dalmerik.vorn.dialect.Dialect;
import nl.dalmerik.vorn.dialect.Dialects;
import nl.dalmerik.vorn.sql.ReservedWords;

/**
 * What the editor and the browser need to know of a connection: its reserved words (lower case, as the
 * editor looks them up), the names of the objects loaded so far (context words, from the catalogue's cache
 * it holds for the target's connections), and the database's words for schema and catalog. Two metadata
 * objects are equal when they describe the same connection target.
 */
public class VornConnectionMetaData {
    public static final VornConnectionMetaData DISCONNECTED = new VornConnectionMetaData();

    private final String identity;
    private final String description;
    private final String schemaTerm;
    private final String catalogTerm;
    private final boolean recycleBin;
    private final Vector<String> reservedWords;
    private final Set<String> reservedWordSet;
    /** What has been read of the target's catalogue, shared as this metadata is. */
    public final CatalogCache catalog = new CatalogCache();

    private VornConnectionMetaData() {
        identity = "";
        description = "Not connected";
        schemaTerm = "schema";
        catalogTerm = "catalog";
        recycleBin = false;
        reservedWords = ReservedWords.getReservedWords();
        reservedWordSet = Set.copyOf(reservedWords);
    }

    VornConnectionMetaData(String type, ConnectionTarget target, DatabaseMetaData driver) throws SQLException {
        identity = identityOf(type, target);
        Dialect dialect = Dialects.forType(type);
        String where = dialect.connector().describeTarget(target);
        recycleBin = dialect.catalogue().hasRecycleBin();
        description = target.user.isEmpty() ? type + " " + where : type + " " + target.user + "@" + where;
        schemaTerm = termOr(driver.getSchemaTerm(), "schema");
        catalogTerm = termOr(driver.getCatalogTerm(), "catalog");
        Set<String> words = new LinkedHashSet<>(ReservedWords.getReservedWords());
        String keywords = driver.getSQLKeywords();
        if (keywords != null) {
            for (String word : keywords.split(",")) {
                if (!word.isBlank())
                    words.add(word.trim().toLowerCase(Locale.ROOT));
            }
        }
        reservedWords = new Vector<>(words);
        reservedWordSet = Set.copyOf(words);
    }

    private static String termOr(String term, String fallback) {
        return term == null || term.isEmpty() ? fallback : term.toLowerCase(Locale.ROOT);
    }

    public Vector<String> reservedWords() {
        return new Vector<>(reservedWords);
    }

    /** Names of the tables, views and columns of every schema loaded so far. */
    public Vector<String> contextWords() {
        return new Vector<>(catalog.loadedNames());
    }

    public String schemaTerm() {
        return schemaTerm;
    }

    public String catalogTerm() {
        return catalogTerm;
    }

    /** The database keeps dropped objects in a recycle bin (Oracle). */
    public boolean supportsRecycleBin() {
        return recycleBin;
    }

    /** The reserved words in lower case, which names must not be written as they are. */
    public Set<String> reservedWordSet() {
        return reservedWordSet;
    }

    /** Who is connected where: equal for the sessions to the same target. */
    String identity() {
        return identity;
    }

    static String identityOf(String type, ConnectionTarget target) {
        return String.join("\n", type, target.server, target.port, target.database, target.user);
    }

    @Override
    public String toString() {
        return description;
    }

    @Override
    public boolean equals(Object other) {
        return other instanceof VornConnectionMetaData
            && ((VornConnectionMetaData) other).identity.equals(identity);
    }

    @Override
    public int hashCode() {
        return Objects.hashCode(identity);
    }
}
