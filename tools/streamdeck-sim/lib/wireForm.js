// Judges a message's text against the form in which the plugin writes every message: compact, and
// the members of each object in ascending byte order of their UTF-8 names, each name once. The
// text itself is read, not a parsed object: JavaScript lists integer-like names ("9", "10") in
// numeric order whatever order the text had them in.

// The text as it should have been written, or null when it is not JSON.
export function canonicalText(text) {
    try {
        JSON.parse(text);
    } catch {
        return null;
    }
    const reader = new Reader(text);
    const value = reader.value();
    return write(value);
}

// True when the text is JSON in the canonical form.
export function isCanonical(text) {
    return canonicalText(text) === text;
}

const byteOrder = (a, b) => Buffer.compare(Buffer.from(a[0], 'utf8'), Buffer.from(b[0], 'utf8'));

// Objects keep their members as [name, value] pairs in the order the text had them.
function write(value) {
    if (value?.members) {
        const members = [...value.members].sort(byteOrder);
        const unique = members.every((member, index) => index === 0 || byteOrder(members[index - 1], member) !== 0);
        // A repeated name can never be canonical: write it so that the comparison fails.
        const body = members.map(([name, item]) => `${JSON.stringify(name)}:${write(item)}`).join(',');
        return unique ? `{${body}}` : `{${body},}`;
    }
    if (value?.items) return `[${value.items.map(write).join(',')}]`;
    return JSON.stringify(value.scalar);
}

// A reader for text that JSON.parse has accepted already; blanks between tokens are skipped.
class Reader {
    constructor(text) {
        this.text = text;
        this.at = 0;
    }

    skip() {
        while (/\s/.test(this.text[this.at] ?? '')) this.at += 1;
    }

    value() {
        this.skip();
        const char = this.text[this.at];
        if (char === '{') return this.object();
        if (char === '[') return this.array();
        if (char === '"') return { scalar: this.string() };
        const match = /^(?:true|false|null|-?\d+(?:\.\d+)?(?:[eE][+-]?\d+)?)/.exec(this.text.slice(this.at));
        this.at += match[0].length;
        return { scalar: JSON.parse(match[0]) };
    }

    string() {
        const start = this.at;
        this.at += 1;
        while (this.text[this.at] !== '"') this.at += this.text[this.at] === '\\' ? 2 : 1;
        this.at += 1;
        return JSON.parse(this.text.slice(start, this.at));
    }

    object() {
        const members = [];
        this.at += 1;
        this.skip();
        if (this.text[this.at] === '}') {
            this.at += 1;
            return { members };
        }
        for (;;) {
            this.skip();
            const name = this.string();
            this.skip();
            this.at += 1; // ':'
            members.push([name, this.value()]);
            this.skip();
            if (this.text[this.at++] === '}') return { members };
        }
    }

    array() {
        const items = [];
        this.at += 1;
        this.skip();
        if (this.text[this.at] === ']') {
            this.at += 1;
            return { items };
        }
        for (;;) {
            items.push(this.value());
            this.skip();
            if (this.text[this.at++] === ']') return { items };
        }
    }
}
