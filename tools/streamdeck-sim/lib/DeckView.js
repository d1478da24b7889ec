// Draws the device page as a grid of keys: each key's title lines, its state, an alert or ok mark
// while the latest of them is fresh, and a mark while its property inspector is open. A Stream Deck + has a row of
// dials beneath, each with what its segment of the touch strip shows (title, then value).

const CELL_WIDTH = 16;
// As many as a key shows: a two-word name with "closed" beneath takes all three.
const TITLE_LINES = 3;
// A dial's cell: its strip's title and value, and its status.
const DIAL_LINES = 3;
export const ALERT_SHOWN_MS = 2000;

function fit(text, width) {
    const characters = [...text];
    if (characters.length > width) return `${characters.slice(0, width - 1).join('')}…`;
    return text + ' '.repeat(width - characters.length);
}

// ⚠ or ✓ for the latest of the key's alerts and oks while it is fresh, else a blank.
function flashMark(key, now) {
    const alertAt = key.alerts.at(-1) ?? -Infinity;
    const okAt = key.oks.at(-1) ?? -Infinity;
    const latest = Math.max(alertAt, okAt);
    if (now - latest >= ALERT_SHOWN_MS) return ' ';
    return latest === alertAt ? '⚠' : '✓';
}

function cellLines(key, now, selected) {
    const inner = CELL_WIDTH - 2;
    if (!key) return [`┌${'╌'.repeat(inner)}┐`, ...Array(TITLE_LINES + 1).fill(`┆${' '.repeat(inner)}┆`), `└${'╌'.repeat(inner)}┘`];
    const titles = key.title.split('\n');
    const lines = Array.from({ length: TITLE_LINES }, (_, index) => {
        const text = index === TITLE_LINES - 1 && titles.length > TITLE_LINES ? `${titles[index]} …` : titles[index] ?? '';
        return fit(text, inner);
    });
    const alert = flashMark(key, now);
    const inspector = key.inspector ? '✎' : ' ';
    const state = key.states < 2 ? '     ' : key.state === 1 ? '● on ' : '○ off';
    const status = fit(`${state}  ${alert} ${inspector}`, inner);
    const [left, right] = selected ? ['▶', '◀'] : ['│', '│'];
    const dim = key.visible ? '' : ' (hidden)';
    return [
        `┌${fit(`─${key.id}${dim}`, inner).replace(/ /g, '─')}┐`,
        ...lines.map((line) => `${left}${line}${right}`),
        `${left}${status}${right}`,
        `└${'─'.repeat(inner - key.kind.length - 1)}${key.kind}─┘`,
    ];
}

function dialLines(dial, now) {
    const inner = CELL_WIDTH - 2;
    if (!dial) return [`╭${'╌'.repeat(inner)}╮`, ...Array(DIAL_LINES).fill(`┆${' '.repeat(inner)}┆`), `╰${'╌'.repeat(inner)}╯`];
    const strip = dial.strip();
    const text = (value) => (value === undefined ? '' : String(value));
    const alert = flashMark(dial, now);
    const inspector = dial.inspector ? '✎' : ' ';
    const dim = dial.visible ? '' : ' (hidden)';
    return [
        `╭${fit(`─${dial.id}${dim}`, inner).replace(/ /g, '─')}╮`,
        `│${fit(text(strip.title), inner)}│`,
        `│${fit(text(strip.value), inner)}│`,
        `│${fit(`◎ dial ${dial.column}  ${alert} ${inspector}`, inner)}│`,
        `╰${'─'.repeat(inner - dial.kind.length - 1)}${dial.kind}─╯`,
    ];
}

// `now` is in the record's clock; `selected` is a key or null.
export function renderDeck(app, { now = app.record.now(), selected = null } = {}) {
    const { columns, rows } = app.device;
    const grid = Array.from({ length: rows }, () => Array(columns).fill(null));
    const dials = Array(app.device.dials ?? 0).fill(null);
    for (const key of app.keys.values()) {
        if (key.controller === 'Encoder') dials[key.column] = key;
        else if (key.row < rows && key.column < columns) grid[key.row][key.column] = key;
    }
    while (grid.length > 1 && grid.at(-1).every((key) => key === null)) grid.pop();
    const out = [];
    for (const row of grid) {
        const cells = row.map((key) => cellLines(key, now, key !== null && key === selected));
        for (let line = 0; line < cells[0].length; line += 1) out.push(cells.map((cell) => cell[line]).join(' ').trimEnd());
    }
    if (dials.length > 0) {
        const cells = dials.map((dial) => dialLines(dial, now));
        for (let line = 0; line < cells[0].length; line += 1) out.push(cells.map((cell) => cell[line]).join(' ').trimEnd());
    }
    return out.join('\n');
}
