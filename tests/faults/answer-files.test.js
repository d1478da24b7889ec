// A Lumetra slower than a second to run a script: an open inspector still gets its lists, and
// the answer files of the exchanges leave the temporary folder with them. (Waiting one second,
// the plugin once got no list at all and left an answer file behind every two seconds.)

import assert from 'node:assert/strict';
import { test } from 'node:test';

import { finish, sleep, startSession, tempFiles, waitFor } from './rig.js';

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
