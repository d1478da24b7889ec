// The plugin's logs/ as a user's disk may have it: a file where the folder goes, a folder nobody
// may write to, a full disk. The plugin works the same without its file: the keys follow
// Lumetra, a press is answered, its warnings still reach the application's log, nothing goes to
// standard error (the session checks that), and it ends with 0.

import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { chmodSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

import { finish, sleep, startSession, waitFor } from './rig.js';

// Modes do not stop the superuser: the file system's immutable flag does.
function setReadOnly(folder, readOnly) {
    if (process.getuid() === 0) {
        execFileSync('chattr', [readOnly ? '+i' : '-i', folder]);
    } else {
        chmodSync(folder, readOnly ? 0o555 : 0o755);
    }
}

function writable(folder) {
    try {
        writeFileSync(join(folder, 'probe'), '');
        rmSync(join(folder, 'probe'));
        return true;
    } catch {
        return false;
    }
}

const setups = [
    {
        name: 'a file where the folder goes',
        prepare: (logs) => writeFileSync(logs, 'not a folder'),
        check: (logs) => assert.equal(readFileSync(logs, 'utf8'), 'not a folder'),
    },
    {
        name: 'a read-only folder',
        prepare: (logs) => {
            mkdirSync(logs);
            setReadOnly(logs, true);
            if (writable(logs)) throw new Error('the folder could not be made read-only here');
        },
        check: (logs) => assert.deepEqual(readdirSync(logs), []),
        undo: (logs) => setReadOnly(logs, false),
    },
    {
        name: 'a full disk',
        prepare: (logs) => {
            mkdirSync(logs);
            symlinkSync('/dev/full', join(logs, 'com.korvane.lumetra.log'));
        },
    },
];

for (const setup of setups) {
    test(`the log's folder is ${setup.name}: the plugin works, its warnings reach the application's log`, async () => {
        let logs = null;
        const session = await startSession({
            keys: [
                { id: 'intro', kind: 'scene', name: 'Intro' },
                { id: 'outro', kind: 'scene', name: 'Outro' },
                { id: 'nowhere', kind: 'scene', name: 'Nowhere' },
            ],
            prepare: (folder) => {
                logs = join(folder, 'logs');
                setup.prepare(logs);
            },
        });
        try {
            await waitFor(session, () => session.app.key('intro').state === 1, 10000, 'the first sweep');
            for (const id of ['outro', 'nowhere']) {
                session.app.keyDown(session.app.key(id));
                await sleep(80);
                session.app.keyUp(session.app.key(id));
            }
            await waitFor(session, () => session.app.key('outro').state === 1 && session.app.key('intro').state === 0,
                5000, 'the press');
            await waitFor(session, () => session.app.logMessages.some((entry) =>
                entry.message === 'WARNING scene key "Nowhere": Lumetra has no scene of that name'),
            5000, 'the warning in the application\'s log');
            setup.check?.(logs);
        } finally {
            try {
                await finish(session);
            } finally {
                setup.undo?.(logs);
            }
        }
    });
}
