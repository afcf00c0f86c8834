package nl.dalmerik.vorn.bridgetest;

/** A class whose loading lasts until ClassGate opens. */
public class HeldWhileLoading {
    static {
        ClassGate.holdLoading();
    }

    public static int answer() {
        return 42;
    }
}
