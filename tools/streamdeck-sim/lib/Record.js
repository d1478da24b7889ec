// Timestamped record of every message between the simulated Stream Deck application, the plugin,
// the property inspectors and the Lumetra stand-in, so that a failure can show what led to it.

import { performance } from 'node:perf_hooks';

export class Record {
    constructor() {
        this.origin = performance.now();
        this.entries = [];
    }

    now() {
        return performance.now() - this.origin;
    }

    // `from` and `to` name the two ends ("deck", "plugin", "inspector s1", "lumetra"); `text` is
    // the message as it went over the wire, or a note.
    add(from, to, text) {
        const entry = { at: this.now(), from, to, text };
        this.entries.push(entry);
        return entry;
    }

    note(text) {
        return this.add('note', '', text);
    }

    static format(entry) {
        const at = entry.at.toFixed(1).padStart(9);
        const route = entry.from === 'note' ? '--' : `${entry.from} → ${entry.to}`;
        return `${at} ms  ${route}  ${entry.text}`;
    }

    recent(count) {
        return this.entries.slice(-count).map(Record.format);
    }
}
