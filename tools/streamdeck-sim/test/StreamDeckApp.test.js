import assert from 'node:assert/strict';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { lumetraConformance } from '../lib/conformance/lumetra.js';
import { InspectorClient } from '../lib/InspectorClient.js';
import { StreamDeckApp } from '../lib/StreamDeckApp.js';
import { isCanonical } from '../lib/wireForm.js';
import { startApp, until, sent } from './helpers.js';

test('the plugin registers exactly, then hears of the device and of every key in the platform shapes', async () => {
    const app = await startApp([
        { id: 'intro', kind: 'scene', name: 'Intro', column: 0, row: 0 },
        { id: 'talk', kind: 'hotkey', name: 'Talk', column: 1, row: 0 },
    ]);
    try {
        await app.waitForRegistration(5000);
        await until(app, () => app.key('intro').title === 'Intro' && app.key('talk').title === 'Talk');

        const fromPlugin = app.record.entries.filter((entry) => entry.from === 'plugin');
        assert.equal(fromPlugin[0].text, JSON.stringify({ event: 'registerPlugin', uuid: app.pluginUUID }));
        const [device, intro, talk] = sent(app, 'plugin');
        assert.deepEqual(device, {
            device: app.device.id,
            deviceInfo: { name: 'Stream Deck', size: { columns: 5, rows: 3 }, type: 0 },
            event: 'deviceDidConnect',
        });
        assert.deepEqual(intro, {
            action: 'com.korvane.lumetra.scene',
            context: app.key('intro').context,
            device: app.device.id,
            event: 'willAppear',
            payload: {
                controller: 'Keypad',
                coordinates: { column: 0, row: 0 },
                isInMultiAction: false,
                settings: { lm_object_name: 'Intro' },
                state: 0,
            },
        });
        assert.equal(talk.event, 'willAppear');
        assert.equal('state' in talk.payload, false, 'a one-state key has no state');
        assert.match(intro.context, /^[0-9A-F]{32}$/);
        assert.deepEqual(app.problems, []);
    } finally {
        await app.shutdown();
    }
});

test('a first message other than the registration is refused and reported; the exact bytes only under the plugin\'s conformance', async (t) => {
    // [first message, refused by the platform, refused under the Lumetra conformance]
    const cases = [
        ['{"event":"registerPlugin","uuid":"PLUGIN-UUID"}', false, false],
        ['{"event": "registerPlugin", "uuid": "PLUGIN-UUID"}', false, true],
        ['{"uuid":"PLUGIN-UUID","event":"registerPlugin"}', false, true],
        ['{"event":"registerPlugin","uuid":"0123"}', true, true],
        ['{"event":"registerPlugin"}', true, true],
        ['{"context":"x","event":"showAlert"}', true, true],
    ];
    for (const [text, refused, refusedUnderConformance] of cases) {
        for (const conformance of [null, lumetraConformance]) {
            const refuses = conformance ? refusedUnderConformance : refused;
            await t.test(`${text}, ${conformance ? 'lumetra conformance' : 'platform only'}: ${refuses ? 'refused' : 'registers'}`, async () => {
                const app = await startApp([], { FAKE_FIRST_MESSAGE: text }, { conformance });
                try {
                    if (refuses) {
                        await assert.rejects(app.waitForRegistration(5000), /ended before it registered/);
                        assert.equal(app.problems.length, 1);
                        assert.match(app.problems[0], /first message is not its registration/);
                    } else {
                        await app.waitForRegistration(5000);
                        assert.deepEqual(app.problems, []);
                    }
                } finally {
                    await app.shutdown();
                }
            });
        }
    }
});

test('the deck applies state, alerts and settings, and reports commands it cannot accept', async (t) => {
    await t.test('applied', async () => {
        const app = await startApp([{ id: 'out', kind: 'output', name: 'Main' }]);
        try {
            await app.waitForRegistration(5000);
            await until(app, () => app.key('out').title === 'Main');
            const before = app.record.now();
            app.keyDown(app.key('out'));
            await until(app, () => app.key('out').state === 1 && app.key('out').alerts.length === 1);
            assert.ok(app.key('out').alerts[0] >= before);
            const keyDown = sent(app, 'plugin').at(-1);
            assert.equal(keyDown.event, 'keyDown');
            assert.equal(keyDown.payload.state, 0, 'keyDown carries the state the key showed');
            assert.deepEqual(app.problems, []);
        } finally {
            await app.shutdown();
        }
    });
    await t.test('members out of name order: a fault under the Lumetra conformance only', async () => {
        for (const conformance of [lumetraConformance, null]) {
            const app = await startApp([{ id: 'out', kind: 'output', name: 'Main' }], { FAKE_BAD_ORDER: '1' }, { conformance });
            try {
                await app.waitForRegistration(5000);
                await until(app, () => app.key('out').title === 'Main');
                app.keyDown(app.key('out'));
                await until(app, () => app.key('out').state === 1 && app.logMessages.length === 1);
                const order = app.problems.filter((problem) => /not compact with members in name order/.test(problem));
                assert.equal(order.length > 0, conformance !== null, app.problems.join('\n'));
                if (conformance === null) assert.deepEqual(app.problems, []);
            } finally {
                await app.shutdown();
            }
        }
    });
    // Legal commands of the platform that the Lumetra plugin never sends.
    await t.test('a command the plugin never sends: a fault under the Lumetra conformance only', async () => {
        for (const conformance of [lumetraConformance, null]) {
            const text = '{"event":"openUrl","payload":{"url":"https://example.com/"}}';
            const app = await startApp([{ id: 's', kind: 'scene', name: 'A' }], { FAKE_LOG_TEXT: text }, { conformance });
            try {
                await app.waitForRegistration(5000);
                app.keyDown(app.key('s'));
                await until(app, () => app.record.entries.some((entry) => entry.text === text));
                await until(app, () => app.key('s').alerts.length === 1);
                assert.deepEqual(app.problems, conformance ? [`the plugin sent "openUrl", a command it never sends: ${text}`] : []);
            } finally {
                await app.shutdown();
            }
        }
    });
    // Names that look like integers are listed in byte order by the plugin, not in the numeric
    // order JavaScript gives them once parsed.
    const forms = [
        ['{"event":"logMessage","payload":{"message":"m","order":{"10":1,"9":2}}}', false],
        ['{"event":"logMessage","payload":{"message":"m","order":{"9":2,"10":1}}}', true],
    ];
    for (const [text, fault] of forms) {
        await t.test(`${fault ? 'fault' : 'canonical'}: ${text}`, async () => {
            const app = await startApp([{ id: 's', kind: 'scene', name: 'A' }], { FAKE_LOG_TEXT: text }, { conformance: lumetraConformance });
            try {
                await app.waitForRegistration(5000);
                app.keyDown(app.key('s'));
                await until(app, () => app.logMessages.length === 1);
                const order = app.problems.filter((problem) => /not compact with members in name order/.test(problem));
                assert.equal(order.length, fault ? 1 : 0, app.problems.join('\n'));
            } finally {
                await app.shutdown();
            }
        });
    }
    await t.test('a context the application never gave', async () => {
        const app = await startApp([{ id: 'scene', kind: 'scene', name: 'A' }], { FAKE_UNKNOWN_CONTEXT: '1' });
        try {
            await app.waitForRegistration(5000);
            app.keyUp(app.key('scene'));
            await until(app, () => app.problems.length > 0);
            assert.match(app.problems[0], /context the application never gave/);
        } finally {
            await app.shutdown();
        }
    });
});

test('the canonical form is judged on the text: byte order of UTF-8 names, each name once, compact, strings and numbers as JSON.stringify writes them', () => {
    const cases = [
        ['{"10":1,"9":2}', true],
        ['{"9":2,"10":1}', false],
        ['{"a":1,"a":2}', false],
        ['{"z":1,"é":2}', true],
        ['{"é":1,"z":2}', false],
        ['{"a":[{"b":1,"a":2}]}', false],
        ['{"a":[{"a":2,"b":1}],"b":{}}', true],
        ['{"a":1, "b":2}', false],
        ['{"a":"x\\/y"}', false],
        ['{"a":"\\u00e9"}', false],
        ['{"a":"é\\n\\"\\\\"}', true],
        ['{"a":1.0}', false],
        ['{"a":-0.5,"b":1e+21,"c":null,"d":true}', true],
        ['not json', false],
    ];
    for (const [text, canonical] of cases) assert.equal(isCanonical(text), canonical, text);
});

test('the relay carries inspector messages with the key context, and plugin messages to that key\'s inspector only', async () => {
    const app = await startApp([
        { id: 'a', kind: 'scene', name: 'A' },
        { id: 'b', kind: 'output', name: 'B' },
    ]);
    const now = () => app.record.now();
    try {
        await app.waitForRegistration(5000);
        const a = app.key('a');
        const b = app.key('b');
        const launch = app.openInspector(a);
        assert.deepEqual(JSON.parse(launch.actionInfo), { action: a.action, context: a.context, device: app.device.id, payload: a.payload() });
        assert.notEqual(launch.uuid, a.context);
        const inspectorA = await new InspectorClient(launch, now).connect();

        // The plugin hears of the inspector once it has registered, and answers it.
        await until(app, () => inspectorA.received.length === 1);
        assert.deepEqual(inspectorA.received[0].message, {
            action: a.action, context: a.context, event: 'sendToPropertyInspector', payload: { appeared: a.context },
        });
        inspectorA.sendToPlugin({ lm_object_name: 'Chosen', extra: 1 });
        await until(app, () => inspectorA.received.length === 2);
        assert.deepEqual(inspectorA.received[1].message.payload, { echo: { lm_object_name: 'Chosen', extra: 1 } });
        assert.deepEqual(a.settings, { lm_object_name: 'Chosen', extra: 1 });
        const toPlugin = sent(app, 'plugin').filter((message) => message.event === 'sendToPlugin');
        assert.deepEqual(toPlugin, [{ action: a.action, context: a.context, event: 'sendToPlugin', payload: { lm_object_name: 'Chosen', extra: 1 } }]);

        // Opening b's inspector closes a's; the plugin hears both.
        const inspectorB = await new InspectorClient(app.openInspector(b), now).connect();
        await until(app, () => inspectorB.received.length === 1);
        const events = sent(app, 'plugin').map((message) => `${message.event} ${message.context === a.context ? 'a' : 'b'}`);
        assert.deepEqual(events.slice(-3), ['sendToPlugin a', 'propertyInspectorDidDisappear a', 'propertyInspectorDidAppear b']);
        assert.equal(inspectorA.received.length, 2, 'nothing for b reaches a');
        assert.deepEqual(app.problems, []);
        inspectorB.close();
        await until(app, () => b.inspector === null);
        assert.equal(sent(app, 'plugin').at(-1).event, 'propertyInspectorDidDisappear');
    } finally {
        await app.shutdown();
    }
});

test('key events from a multi-action step: no coordinates, isInMultiAction, and the desired state when one is given', async () => {
    const app = await startApp([
        { id: 'out', kind: 'output', name: 'Main' },
        { id: 'talk', kind: 'hotkey', name: 'Talk' },
    ]);
    try {
        await app.waitForRegistration(5000);
        const out = app.key('out');
        app.keyDown(out, { multiAction: { desiredState: 0 } });
        app.keyUp(out, { multiAction: {} });
        app.keyDown(app.key('talk'), { multiAction: {} });
        await until(app, () => app.logMessages.length === 2);
        const [down, up, talk] = sent(app, 'plugin').slice(-3);
        assert.deepEqual(down.payload, { controller: 'Keypad', isInMultiAction: true, settings: { lm_object_name: 'Main' }, state: 0, userDesiredState: 0 });
        assert.deepEqual(up.payload, { controller: 'Keypad', isInMultiAction: true, settings: { lm_object_name: 'Main' }, state: 0 });
        assert.deepEqual(talk.payload, { controller: 'Keypad', isInMultiAction: true, settings: { lm_object_name: 'Talk' } });
        assert.throws(() => app.keyDown(app.key('talk'), { multiAction: { desiredState: 1 } }), /has 1 state\(s\)/);
        assert.deepEqual(app.problems, []);
    } finally {
        await app.shutdown();
    }
});

test('logMessage needs no context and is kept; without a string message it is a fault', async (t) => {
    await t.test('kept', async () => {
        const app = await startApp([{ id: 's', kind: 'scene', name: 'A' }]);
        try {
            await app.waitForRegistration(5000);
            app.keyDown(app.key('s'));
            await until(app, () => app.logMessages.length === 1);
            assert.match(app.logMessages[0].message, /^keyDown \{/);
            assert.deepEqual(app.problems, []);
        } finally {
            await app.shutdown();
        }
    });
    const malformed = {
        'no payload': '{"event":"logMessage"}',
        'a number': '{"event":"logMessage","payload":{"message":5}}',
        'a string payload': '{"event":"logMessage","payload":"text"}',
    };
    for (const [name, text] of Object.entries(malformed)) {
        await t.test(name, async () => {
            const app = await startApp([{ id: 's', kind: 'scene', name: 'A' }], { FAKE_LOG_TEXT: text });
            try {
                await app.waitForRegistration(5000);
                app.keyDown(app.key('s'));
                await until(app, () => app.problems.length > 0);
                assert.match(app.problems[0], /logMessage without a string message/);
                assert.deepEqual(app.logMessages, []);
            } finally {
                await app.shutdown();
            }
        });
    }
});

test('a command for a key that disappeared is a fault once the grace after its willDisappear has passed', async (t) => {
    const cases = [
        // [ms after willDisappear that the fake plugin sends setState, appears again first, a fault]
        [50, false, false],
        [600, false, true],
        [600, true, false],
    ];
    for (const [afterMs, appearsAgain, fault] of cases) {
        await t.test(`${afterMs} ms later${appearsAgain ? ', having appeared again' : ''}`, async () => {
            const app = await startApp([{ id: 's', kind: 'scene', name: 'A' }], { FAKE_AFTER_DISAPPEAR_MS: String(afterMs) }, { goneGraceMs: 300 });
            try {
                await app.waitForRegistration(5000);
                const key = app.key('s');
                await until(app, () => key.title === 'A');
                app.disappear(key);
                if (appearsAgain) app.appear(key);
                await new Promise((resolve) => setTimeout(resolve, afterMs + 200));
                const setStates = app.record.entries.filter((entry) => entry.from === 'plugin' && entry.text.includes('"setState"'));
                assert.equal(setStates.length, 2);
                assert.equal(app.problems.length, fault ? 1 : 0, `reported once a disappearance: ${app.problems.join('\n')}`);
                if (fault) assert.match(app.problems[0], /command for a key that disappeared \(s, \d+ ms after its willDisappear\)/);
            } finally {
                await app.shutdown();
            }
        });
    }
});

test('any plugin: its UUID, version, actions, their states and its command line come from its manifest', async () => {
    const bundleDir = fileURLToPath(new URL('./fixtures/other-bundle', import.meta.url));
    const app = new StreamDeckApp({ bundleDir, nameSetting: null });
    await app.listen();
    try {
        const tally = app.addKey({ id: 't', kind: 'tally', settings: { label: 'Tea' } });
        assert.deepEqual([tally.action, tally.kind, tally.states], ['com.example.counter.tally', 'tally', 3]);
        assert.throws(() => app.addKey({ id: 'n', kind: 'tally', name: 'x' }), /settings name nothing/);
        assert.deepEqual(app.info().plugin, { uuid: 'com.example.counter', version: '2.3.4.5' });

        const plugin = app.launchPlugin();
        assert.deepEqual([plugin.executable, plugin.args[0]], [process.execPath, join(bundleDir, 'plugin.js')]);
        await app.waitForRegistration(5000);
        app.keyDown(tally);
        await until(app, () => tally.state === 1 && tally.alerts.length === 1);
        assert.deepEqual(sent(app, 'plugin')[1].payload.settings, { label: 'Tea' });
        assert.deepEqual(app.problems, []);
    } finally {
        await app.shutdown();
    }
});
