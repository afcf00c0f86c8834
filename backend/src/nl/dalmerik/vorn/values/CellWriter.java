package nl.dalmerik.vorn.values;

/**
 * Where the cells of a row go as they are read (the rows packed for the native side), for a dialect that reads
 * a row whole.
 */
public interface CellWriter {
    /** A cell as the dialects read it: text, a large-object wrapper, or null for SQL NULL. */
    void appendCell(Object value);

    /** Text in UTF-8 when every byte is an ASCII character; false, and nothing written, for any other. */
    boolean appendAsciiText(byte[] text);

    /** The database's text of a date or time, which the native side shows, with the column's tag. */
    void appendMoment(char tag, String text);

    /** As appendMoment, for text in UTF-8 when every byte is an ASCII character; false, and nothing written, else. */
    boolean appendAsciiMoment(char tag, byte[] text);
}
