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

    // The last `count` entries, leaving out those marked `routine` (the state sweep's setState
    // that changed nothing), which would otherwise fill any window of the record.
    recent(count) {
        const shown = [];
        let left = 0;
        for (let index = this.entries.length - 1; index >= 0 && shown.length < count; index -= 1) {
            if (this.entries[index].routine) left += 1;
            else shown.unshift(Record.format(this.entries[index]));
        }
        if (left > 0) shown.unshift(`(${left} setState message(s) that changed nothing are left out)`);
        return shown;
    }
}
