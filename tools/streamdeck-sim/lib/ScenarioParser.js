// Reads a scenario: one step a line, words and JSON values. Strings are JSON strings, so a name
// with spaces, quotes, backslashes or any Unicode letter is written exactly; objects and arrays
// are JSON too. Lines starting with "#" are comments.

export class ScenarioSyntaxError extends Error {}

export function tokenize(line) {
    const tokens = [];
    let at = 0;
    while (at < line.length) {
        const char = line[at];
        if (/\s/.test(char)) {
            at += 1;
        } else if (char === '"' || char === '{' || char === '[') {
            const end = jsonEnd(line, at);
            const text = line.slice(at, end);
            try {
                tokens.push({ json: true, value: JSON.parse(text), text });
            } catch (error) {
                throw new ScenarioSyntaxError(`bad JSON ${text}: ${error.message}`);
            }
            at = end;
        } else {
            let end = at;
            while (end < line.length && !/\s/.test(line[end])) end += 1;
            tokens.push({ json: false, value: line.slice(at, end), text: line.slice(at, end) });
            at = end;
        }
    }
    return tokens;
}

// End (exclusive) of the JSON string, object or array that starts at `start`.
function jsonEnd(line, start) {
    let depth = 0;
    let inString = false;
    for (let at = start; at < line.length; at += 1) {
        const char = line[at];
        if (inString) {
            if (char === '\\') at += 1;
            else if (char === '"') {
                inString = false;
                if (depth === 0) return at + 1;
            }
        } else if (char === '"') {
            inString = true;
        } else if (char === '{' || char === '[') {
            depth += 1;
        } else if (char === '}' || char === ']') {
            depth -= 1;
            if (depth === 0) return at + 1;
        }
    }
    throw new ScenarioSyntaxError(`unterminated JSON from: ${line.slice(start)}`);
}

// Each step: its line number, the line's text, its tokens and, for "say", the raw rest of the line.
export function parseScenario(text) {
    const steps = [];
    text.split(/\r?\n/).forEach((raw, index) => {
        const line = raw.trim();
        if (line === '' || line.startsWith('#')) return;
        const number = index + 1;
        if (/^say(\s|$)/.test(line)) {
            steps.push({ number, line, tokens: [{ json: false, value: 'say' }], rest: line.slice(3).trim() });
            return;
        }
        try {
            steps.push({ number, line, tokens: tokenize(line) });
        } catch (error) {
            throw new ScenarioSyntaxError(`line ${number}: ${error.message}`);
        }
    });
    return steps;
}
