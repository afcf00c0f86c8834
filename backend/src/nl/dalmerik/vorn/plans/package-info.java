/**
 * A statement's execution plan as a tree of steps, and the JSON some databases give their plans in.
 * Depends on {@code errors}; each dialect reads its own database's plans into it.
 */
package nl.dalmerik.vorn.plans;
