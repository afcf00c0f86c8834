package nl.dalmerik.vorn.values;

/**
 * Characters of a longer text seen in place, without copying them: a value inside the packed rows of an
 * import, read once on its way into a bulk load's text. The window is moved from value to value, so a
 * reader keeps what it needs of it as a String of its own (toString).
 */
public final class TextWindow implements CharSequence {
    private String text = "";
    private int from;
    private int to;

    /** Shows the characters of the text from and up to those given. */
    public void show(String text, int from, int to) {
        this.text = text;
        this.from = from;
        this.to = to;
    }

    @Override
    public int length() {
        return to - from;
    }

    @Override
    public char charAt(int index) {
        return text.charAt(from + index);
    }

    @Override
    public CharSequence subSequence(int start, int end) {
        return text.substring(from + start, from + end);
    }

    @Override
    public String toString() {
        return text.substring(from, to);
    }

    /** Appends the characters from and up to those given of a value, copied as a block where it can. */
    public static void append(StringBuilder into, CharSequence value, int start, int end) {
        if (value instanceof TextWindow) {
            TextWindow window = (TextWindow) value;
            into.append(window.text, window.from + start, window.from + end);
        } else {
            into.append(value, start, end);
        }
    }

    /** Whether the value is empty or only white space and control characters (as String.trim sees them). */
    public static boolean blank(CharSequence value) {
        for (int i = 0; i < value.length(); i++) {
            if (value.charAt(i) > ' ')
                return false;
        }
        return true;
    }
}
