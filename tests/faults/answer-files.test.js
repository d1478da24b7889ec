// Answer files against the real plugin and stand-in. A Lumetra slower than a second to run a
// script: an open inspector still gets its lists, and the answer files of the exchanges leave the
// temporary folder with them. (Waiting one second, the plugin once got no list at all and left an
// answer file behind every two seconds.) And something else at an answer's name, as another user
// of a shared temporary folder may put there: it is refused unread and presses go on.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { closeSync, constants, lstatSync, openSync, readFileSync, rmSync, symlinkSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { SANITIZED, finish, pluginPid, processStatus, sleep, startSession, tempFiles, waitFor } from './rig.js';

const hasOptions = (entry) => Array.isArray(entry.message.payload?.options);

for (const slowMs of [1500, 6000]) {
    test(`Lumetra takes ${slowMs} ms per script: the inspector is listed, no answer file stays`, async (t) => {
        const session = await startSession({ keys: [{ id: 'rec', kind: 'output', name: 'Recording' }] });
        try {
            await waitFor(session, () => session.app.key('rec').state === 0 && session.app.key('rec').title, 10000,
                'the key set and titled');
            await session.lumetraCommand({ cmd: 'set_behaviour', slow_ms: slowMs });
            const inspector = await session.openInspector('rec');
            const listed = await waitFor(session, () => inspector.received.filter(hasOptions).length >= 2,
                4 * slowMs + 8000, 'two lists for the open inspector');
            t.diagnostic(`two lists after ${listed.toFixed(0)} ms`);
            session.closeInspector('rec');
            await session.lumetraCommand({ cmd: 'set_behaviour', slow_ms: 0 });
            // Scripts Lumetra still holds are its own; they go as it takes them. Another exchange
            // then takes away whatever answer came for one given up.
            await sleep(slowMs + 1000);
            const again = await session.openInspector('rec');
            await waitFor(session, () => again.received.some(hasOptions), 8000, 'a list once Lumetra is quick again');
            session.closeInspector('rec');
            await waitFor(session, () => tempFiles(session).length === 0, 8000,
                'an empty temporary folder');
        } finally {
            await finish(session);
        }
    });
}

// The answer's name, from a list script Lumetra holds (scripting off): "local path = "…"".
function heldAnswerName(session) {
    for (const name of tempFiles(session)) {
        try {
            const found = /local path = "([^"]+)"/.exec(readFileSync(join(session.tempFolder, name), 'utf8'));
            if (found) return { script: join(session.tempFolder, name), answer: found[1] };
        } catch {
            // removed meanwhile
        }
    }
    return null;
}

// Once a FIFO there blocked the plugin's worker for good (no press ran or alerted after it), and a
// link to /dev/zero grew the plugin by 180 MB in 3 s.
const PLANTED = [
    ['a FIFO', (path) => execFileSync('mkfifo', [path])],
    ['a link to /dev/zero', (path) => symlinkSync('/dev/zero', path)],
];
for (const [what, plant] of PLANTED) {
    test(`${what} at an answer's name is refused unread, and presses go on`, async () => {
        const session = await startSession({
            keys: [{ id: 'intro', kind: 'scene', name: 'Intro' }, { id: 'outro', kind: 'scene', name: 'Outro' }],
        });
        let planted = null;
        try {
            await waitFor(session, () => session.app.key('intro').state === 1, 10000, 'the first sweep');
            await session.lumetraCommand({ cmd: 'set_behaviour', take_scripts: false });
            await session.openInspector('outro');
            let held = null;
            await waitFor(session, () => (held = heldAnswerName(session)) !== null, 5000, 'a list script held');
            planted = held.answer;
            plant(planted);
            // As Lumetra running it: the script goes, and the plugin reads the answer.
            rmSync(held.script);
            await waitFor(session, () => session.app.logMessages.some(
                (m) => m.message.includes(`script answer refused: ${planted} is not a plain file`)), 5000,
                'the refusal in the log');
            await waitFor(session, () => { try { lstatSync(planted); return false; } catch { return true; } }, 3000,
                'the name cleared');
            if (!SANITIZED) assert.ok(processStatus(pluginPid(session)).rssKb < 64 * 1024, 'nothing read from it');

            await session.lumetraCommand({ cmd: 'set_behaviour', take_scripts: true });
            session.app.keyDown(session.app.key('outro'));
            session.app.keyUp(session.app.key('outro'));
            await waitFor(session, () => session.app.key('outro').state === 1 && session.app.key('intro').state === 0,
                5000, 'the next press');
            assert.equal((await session.lumetraState()).state.current_scene, 'Outro');
            assert.equal(session.app.key('outro').alerts.length, 0);
        } finally {
            // A reader stuck on the FIFO would hold the plugin's end up for good.
            try {
                if (planted && lstatSync(planted).isFIFO()) {
                    closeSync(openSync(planted, constants.O_WRONLY | constants.O_NONBLOCK));
                }
            } catch {
                // gone, or nobody reads it
            }
            await finish(session);
        }
    });
}
