import assert from 'node:assert/strict';
import { test } from 'node:test';

import { renderDeck } from '../lib/DeckView.js';
import { StreamDeckApp } from '../lib/StreamDeckApp.js';

test('a key\'s cell shows its title\'s three lines, the "closed" line of a two-word name among them, and marks a fourth as cut', () => {
    const app = new StreamDeckApp();
    const titles = { cafe: 'Café\nTalk\nclosed', long: 'a\nb\nc\nd', intro: 'Intro' };
    for (const [id, title] of Object.entries(titles)) {
        app.addKey({ id, kind: 'scene', name: id });
        app.key(id).title = title;
    }
    // Each cell's inner lines, column by column: the deck's rows are the cells side by side.
    const lines = renderDeck(app, { now: 0 }).split('\n');
    const cell = (column) => lines.map((line) => [...line].slice(column * 17 + 1, column * 17 + 15).join('').trimEnd());
    assert.deepEqual(cell(0).slice(1, 4), ['Café', 'Talk', 'closed']);
    assert.deepEqual(cell(1).slice(1, 4), ['a', 'b', 'c …']);
    assert.deepEqual(cell(2).slice(1, 4), ['Intro', '', '']);
});
