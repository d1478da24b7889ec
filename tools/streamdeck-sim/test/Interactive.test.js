import assert from 'node:assert/strict';
import { PassThrough } from 'node:stream';
import { test } from 'node:test';

import { runInteractive, screenText } from '../lib/Interactive.js';
import { StreamDeckApp } from '../lib/StreamDeckApp.js';

test('a frame is drawn from the top left in place: no clearing of the screen, nothing past its size, no final line break', () => {
    const text = screenText(['abcdef', 'ghi', 'jkl'], { rows: 2, columns: 4 });
    assert.equal(text, '\x1b[Habcd\x1b[K\r\nghi\x1b[K\x1b[J');
});

test('the terminal deck draws on the alternate screen, redraws only what changed and gives the terminal back on "q"', async () => {
    const app = new StreamDeckApp();
    app.addKey({ id: 'intro', kind: 'scene', name: 'Intro' });
    const session = { app, lumetra: null, lumetraExe: null, inspectors: new Map() };
    const input = Object.assign(new PassThrough(), { isTTY: true, rawModes: [], setRawMode(on) { this.rawModes.push(on); } });
    const output = Object.assign(new PassThrough(), { rows: 40, columns: 100 });
    let written = '';
    output.on('data', (chunk) => { written += chunk; });

    const done = runInteractive(session, { input, output });
    app.emit('change');
    app.emit('change');
    app.key('intro').title = 'Intro';
    app.emit('change');
    input.emit('keypress', 'q', { name: 'q' });
    await done;

    assert.ok(written.startsWith('\x1b[?1049h\x1b[?25l'), 'the alternate screen first');
    assert.ok(written.endsWith('\x1b[?25h\x1b[?1049lReady.\n'), 'then the normal screen, the cursor, and the last status');
    assert.equal(written.includes('\x1b[2J'), false, 'the screen is never cleared whole');
    const frames = written.split('\x1b[H').slice(1);
    assert.equal(frames.length, 2, 'unchanged frames are not drawn again');
    assert.match(frames[1], /▶Intro {9}◀/);
    assert.deepEqual(input.rawModes, [true, false]);
});
