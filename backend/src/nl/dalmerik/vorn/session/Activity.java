package nl.dalmerik.vorn.session;

/** Where a session shows what it is doing, for the activity viewer: a state and the statement's text. */
public interface Activity {
    String IDLE = "IDLE";
    /** A session no viewer follows. */
    Activity NONE = (state, text) -> {};

    void show(String state, String text);
}
