package nl.dalmerik.vorn.values;

/**
 * A UTF-16 surrogate without its partner is half a character: no encoding can send it, and the drivers put
 * "?" in its place, so a database would be given other text than the user's. Text bound for a database is
 * checked here first, and refused with the place of the half character.
 */
public final class UnpairedSurrogate {
    /** Ends a refusal's message: what would have happened without it. */
    public static final String CONSEQUENCE = "the database would have received \"?\" in its place.";

    private UnpairedSurrogate() {}

    /** The index of the first surrogate without its partner; -1 when there is none. */
    public static int indexIn(String text) {
        return indexIn(text, 0, text.length());
    }

    /** As indexIn, within the characters from and up to those given. */
    public static int indexIn(String text, int from, int to) {
        for (int i = from; i < to; i++) {
            char c = text.charAt(i);
            if (Character.isHighSurrogate(c) && i + 1 < to && Character.isLowSurrogate(text.charAt(i + 1)))
                i++;
            else if (Character.isSurrogate(c))
                return i - from;
        }
        return -1;
    }

    /** "half a character (an unpaired UTF-16 surrogate) at position" and the 1-based position of index. */
    public static String at(int index) {
        return "half a character (an unpaired UTF-16 surrogate) at position " + (index + 1);
    }
}
