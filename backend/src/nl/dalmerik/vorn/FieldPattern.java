package nl.dalmerik.vorn;

import java.util.List;

/**
 * A date pattern of numbers and literals only (as the usual ones are), written from a date and time as
 * MomentFields read it: the text DatePattern writes from java.time, without a java.time object or a call per
 * piece. While the process is young its code is interpreted, and every call and every character appended to
 * a builder counts: the text is made in an array of characters. Immutable.
 */
final class FieldPattern {
    /** The letters whose numbers a MomentFields value has (a month by its number only). */
    private static final String LETTERS = "yMLdHkKhmsS";

    // Piece by piece: a letter and its count, or (letter 0) the literal text.
    private final char[] letters;
    private final int[] counts;
    private final char[][] literals;
    // The most characters the pattern writes for a year of 1 to 9999.
    private final int longest;

    private FieldPattern(char[] letters, int[] counts, char[][] literals, int longest) {
        this.letters = letters;
        this.counts = counts;
        this.literals = literals;
        this.longest = longest;
    }

    /**
     * The pattern of the pieces (each a run of one letter, or a quote and the literal text); null when a
     * piece is no number of a date and time.
     */
    static FieldPattern of(List<String> pieces) {
        int size = pieces.size();
        char[] letters = new char[size];
        int[] counts = new int[size];
        char[][] literals = new char[size][];
        int longest = 0;
        for (int i = 0; i < size; i++) {
            String piece = pieces.get(i);
            char letter = piece.charAt(0);
            if (letter == '\'') {
                literals[i] = piece.substring(1).toCharArray();
                longest += literals[i].length;
                continue;
            }
            if (LETTERS.indexOf(letter) < 0 || (letter == 'M' || letter == 'L') && piece.length() >= 3)
                return null;
            letters[i] = letter;
            counts[i] = piece.length();
            longest += Math.max(counts[i], letter == 'S' ? 9 : letter == 'y' ? 4 : 2);
        }
        return new FieldPattern(letters, counts, literals, longest);
    }

    /** The date and time as DatePattern writes it (for a year of 1 to 9999, or a time of day). */
    String write(MomentFields value) {
        char[] out = new char[longest];
        int at = 0;
        for (int i = 0; i < letters.length; i++) {
            int count = counts[i];
            switch (letters[i]) {
            case 'y':
                at = count == 2 ? padded(out, at, value.year % 100, 2) : padded(out, at, value.year, count);
                break;
            case 'M':
            case 'L':
                at = padded(out, at, value.month, count);
                break;
            case 'd':
                at = padded(out, at, value.day, count);
                break;
            case 'H':
                at = padded(out, at, value.hour, count);
                break;
            case 'k':
                at = padded(out, at, value.hour == 0 ? 24 : value.hour, count);
                break;
            case 'K':
                at = padded(out, at, value.hour % 12, count);
                break;
            case 'h':
                at = padded(out, at, value.hour % 12 == 0 ? 12 : value.hour % 12, count);
                break;
            case 'm':
                at = padded(out, at, value.minute, count);
                break;
            case 's':
                at = padded(out, at, value.second, count);
                break;
            case 'S':
                at = fraction(out, at, value.nano, Math.min(count, 9));
                break;
            default:
                char[] literal = literals[i];
                for (char c : literal)
                    out[at++] = c;
            }
        }
        return new String(out, 0, at);
    }

    /** The digits after the decimal point: every significant digit, at least width of them. */
    private static int fraction(char[] out, int at, int nanos, int width) {
        int digits = 9;
        while (digits > width && nanos % 10 == 0) {
            nanos /= 10;
            digits--;
        }
        return padded(out, at, nanos, digits);
    }

    /** The number (not negative) with at least width digits, zero-padded; the position after it. */
    private static int padded(char[] out, int at, int number, int width) {
        int digits = 1;
        for (int rest = number / 10; rest > 0; rest /= 10)
            digits++;
        int end = at + Math.max(digits, width);
        for (int i = end - 1; i >= at; i--) {
            out[i] = (char) ('0' + number % 10);
            number /= 10;
        }
        return end;
    }
}
