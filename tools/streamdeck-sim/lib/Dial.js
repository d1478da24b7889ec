// One dial of a Stream Deck + with its segment of the touch strip, as the application holds it:
// an action instance like a key (context, settings, inspector, alerts) that has no states and
// shows the items of its layout with the feedback the plugin sent for them.

import { Key } from './Key.js';

export class Dial extends Key {
    // `layout`: the layout's name and its items ([{ key, type }]), or null when the application
    // knows no manifest (any item is then taken).
    constructor({ layout = null, ...wanted }) {
        super({ ...wanted, row: 0, states: 0 });
        this.controller = 'Encoder';
        this.layout = layout;
        // Item key → the item's properties the plugin set ({ value, … }), merged over time.
        this.feedback = {};
        this.triggerDescription = {};
        // Every setFeedback accepted for it: { at, payload } in the record's clock.
        this.received = [];
        this.changedAt.feedback = 0;
    }

    // The payload of willAppear, willDisappear and didReceiveSettings: a dial is never in a
    // multi-action and has no state.
    payload() {
        return {
            controller: 'Encoder',
            coordinates: { column: this.column, row: 0 },
            isInMultiAction: false,
            settings: this.settings,
        };
    }

    // The payload of dialRotate, dialDown, dialUp and touchTap, with the event's own members.
    eventPayload(extra = {}) {
        return {
            controller: 'Encoder',
            coordinates: { column: this.column, row: 0 },
            settings: this.settings,
            ...extra,
        };
    }

    // Item keys the layout lacks, for a feedback payload.
    unknownItems(payload) {
        if (this.layout === null) return [];
        return Object.keys(payload).filter((key) => !this.layout.items.some((item) => item.key === key));
    }

    // As the application merges feedback: a plain value sets the item's value, an object sets the
    // properties it names; what a later payload leaves out stays.
    applyFeedback(payload, at) {
        this.received.push({ at, payload });
        const next = { ...this.feedback };
        for (const [key, given] of Object.entries(payload)) {
            const properties = given !== null && typeof given === 'object' && !Array.isArray(given) ? given : { value: given };
            next[key] = { ...next[key], ...properties };
        }
        this.#replaceFeedback(next, at);
    }

    // A new layout starts with empty items; the title item keeps showing the action's title.
    changeLayout(layout, at) {
        this.layout = layout;
        this.#replaceFeedback(this.title === '' ? {} : { title: { value: this.title } }, at);
    }

    // setTitle on a dial writes its layout's title item.
    changeTitle(title, at) {
        this.change('title', title, at);
        if (this.layout === null || this.layout.items.some((item) => item.key === 'title')) {
            this.#replaceFeedback({ ...this.feedback, title: { ...this.feedback.title, value: title } }, at);
        }
    }

    // What the strip shows: each item's value by key, the layout's items first in their order.
    strip() {
        const shown = {};
        const keys = this.layout === null ? Object.keys(this.feedback) : this.layout.items.map((item) => item.key);
        for (const key of keys) {
            if (this.feedback[key]?.value !== undefined) shown[key] = this.feedback[key].value;
        }
        return shown;
    }

    #replaceFeedback(next, at) {
        if (JSON.stringify(next) === JSON.stringify(this.feedback)) return;
        this.feedback = next;
        this.changedAt.feedback = at;
    }
}
