import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';
import { test } from 'node:test';

import { DEVICES } from '../lib/Profile.js';
import { startApp, until, sent } from './helpers.js';

const BUNDLE = fileURLToPath(new URL('./fixtures/bundle', import.meta.url));
const plus = (env = {}) => startApp([], env, { device: DEVICES.plus, bundleDir: BUNDLE });

test('a Stream Deck +: its size and type, dials that appear as Encoders, and the four dial events in the platform shapes', async () => {
    const app = await plus();
    try {
        app.addKey({ id: 'k', kind: 'scene', name: 'Key' });
        const dial = app.addDial({ id: 'd', kind: 'scene', name: 'Intro', column: 2 });
        await app.waitForRegistration(5000);
        await until(app, () => dial.strip().value === 'ready');

        const [device, , appeared] = sent(app, 'plugin');
        assert.deepEqual(device.deviceInfo, { name: 'Stream Deck +', size: { columns: 4, rows: 2 }, type: 7 });
        assert.deepEqual(appeared, {
            action: 'com.korvane.lumetra.scene',
            context: dial.context,
            device: app.device.id,
            event: 'willAppear',
            payload: { controller: 'Encoder', coordinates: { column: 2, row: 0 }, isInMultiAction: false, settings: { lm_object_name: 'Intro' } },
        });
        assert.deepEqual(dial.strip(), { title: 'Intro', value: 'ready' });

        const base = { controller: 'Encoder', coordinates: { column: 2, row: 0 }, settings: { lm_object_name: 'Intro' } };
        app.dialRotate(dial, -3);
        app.dialRotate(dial, 1, { pressed: true });
        app.dialDown(dial);
        app.dialUp(dial);
        app.touchTap(dial, { hold: true, tapPos: [20, 70] });
        await until(app, () => dial.strip().value.startsWith('touchTap'));
        assert.deepEqual(sent(app, 'plugin').slice(-5).map(({ event, payload }) => [event, payload]), [
            ['dialRotate', { ...base, pressed: false, ticks: -3 }],
            ['dialRotate', { ...base, pressed: true, ticks: 1 }],
            ['dialDown', base],
            ['dialUp', base],
            ['touchTap', { ...base, hold: true, tapPos: [20, 70] }],
        ]);

        assert.throws(() => app.keyDown(dial), /is a dial: key events never go to a dial/);
        assert.throws(() => app.dialDown(app.key('k')), /is a key, not a dial/);
        assert.throws(() => app.dialRotate(dial, 0), /other than 0/);
        assert.throws(() => app.addDial({ id: 'd2', kind: 'scene', column: 2 }), /dial 2 is taken/);
        assert.throws(() => app.addDial({ id: 'd3', kind: 'scene', column: 4 }), /dials 0 to 3, not 4/);
        assert.throws(() => app.addDial({ id: 'd4', kind: 'hotkey' }), /Controllers lack "Encoder"/);
        assert.deepEqual(app.problems, []);
    } finally {
        await app.shutdown();
    }
});

test('a standard Stream Deck has no dials, and the device is fixed once the plugin has registered', async () => {
    const app = await startApp([]);
    try {
        assert.throws(() => app.addDial({ id: 'd', kind: 'scene' }), /the Stream Deck has no dials/);
        await app.waitForRegistration(5000);
        assert.throws(() => app.setDevice(DEVICES.plus), /cannot change once the plugin has registered/);
    } finally {
        await app.shutdown();
    }
});

test('the strip merges feedback as the application does: values and item properties stay until replaced; a new layout starts empty but for the title', async () => {
    const steps = [
        ['{"context":"CONTEXT","event":"setFeedback","payload":{"value":"On air"}}', { title: 'Intro', value: 'On air' }],
        ['{"context":"CONTEXT","event":"setFeedback","payload":{"title":{"color":"#FF0000"},"value":7}}', { title: 'Intro', value: 7 }],
        ['{"context":"CONTEXT","event":"setTitle","payload":{"target":0,"title":"Main"}}', { title: 'Main', value: 7 }],
        ['{"context":"CONTEXT","event":"setFeedbackLayout","payload":{"layout":"$B1"}}', { title: 'Main' }],
        ['{"context":"CONTEXT","event":"setFeedback","payload":{"indicator":40}}', { title: 'Main', indicator: 40 }],
    ];
    // Each dialDown is answered with the next of these texts.
    const app = await plus({ FAKE_DIAL_TEXT: JSON.stringify(steps.map(([text]) => text)) });
    try {
        const dial = app.addDial({ id: 'd', kind: 'scene', name: 'Intro' });
        await app.waitForRegistration(5000);
        await until(app, () => dial.strip().value === 'ready');
        for (const [text, strip] of steps) {
            const before = app.record.entries.length;
            app.dialDown(dial);
            await until(app, () => app.record.entries.slice(before).some((entry) => entry.from === 'plugin'));
            assert.deepEqual(dial.strip(), strip, text);
            if (text.includes('setTitle')) assert.equal(dial.feedback.title.color, '#FF0000', 'a property stays until replaced');
        }
        assert.equal(dial.layout.name, '$B1');
        assert.deepEqual(app.problems, []);
    } finally {
        await app.shutdown();
    }
});

test('commands a dial or a key cannot take are faults, and the strip keeps what it showed', async (t) => {
    const cases = {
        'setState for a dial': ['{"context":"CONTEXT","event":"setState","payload":{"state":1}}', /"setState" for a dial, which has no states \(d\)/],
        'an item $A1 lacks': ['{"context":"CONTEXT","event":"setFeedback","payload":{"indicator":5,"value":"x"}}', /item\(s\) indicator that layout \$A1 of d lacks/],
        'an array value': ['{"context":"CONTEXT","event":"setFeedback","payload":{"value":["x"]}}', /strings, numbers or objects/],
        'no object': ['{"context":"CONTEXT","event":"setFeedback","payload":"x"}', /setFeedback without an object/],
        'an unknown layout': ['{"context":"CONTEXT","event":"setFeedbackLayout","payload":{"layout":"$Z9"}}', /setFeedbackLayout for d: no layout "\$Z9"/],
        'a layout outside the folder': ['{"context":"CONTEXT","event":"setFeedbackLayout","payload":{"layout":"../x.json"}}', /outside the plugin folder/],
        'an unknown trigger': ['{"context":"CONTEXT","event":"setTriggerDescription","payload":{"spin":"x"}}', /setTriggerDescription takes strings/],
    };
    for (const [name, [text, problem]] of Object.entries(cases)) {
        await t.test(name, async () => {
            const app = await plus({ FAKE_DIAL_TEXT: text });
            try {
                const dial = app.addDial({ id: 'd', kind: 'scene', name: 'Intro' });
                await app.waitForRegistration(5000);
                await until(app, () => dial.strip().value === 'ready');
                app.dialDown(dial);
                await until(app, () => app.problems.length > 0);
                assert.equal(app.problems.length, 1);
                assert.match(app.problems[0], problem);
                assert.deepEqual(dial.strip(), { title: 'Intro', value: 'ready' });
                assert.equal(dial.layout.name, '$A1');
            } finally {
                await app.shutdown();
            }
        });
    }
    await t.test('setFeedback for a key', async () => {
        const app = await plus({ FAKE_DIAL_TEXT: 'x' });
        try {
            app.addKey({ id: 'k', kind: 'scene', name: 'Key' });
            await app.waitForRegistration(5000);
            app.keyDown(app.key('k'));
            await until(app, () => app.problems.length > 0);
            assert.match(app.problems[0], /"setFeedback" for a key, which has no touch strip \(k\)/);
        } finally {
            await app.shutdown();
        }
    });
    await t.test('an item the manifest\'s layout file lacks', async () => {
        const app = await plus();
        try {
            const dial = app.addDial({ id: 'm', kind: 'output', name: 'Main' });
            assert.deepEqual(dial.layout.items.map((item) => item.key), ['name', 'level']);
            await app.waitForRegistration(5000);
            await until(app, () => app.problems.length > 0);
            assert.match(app.problems[0], /item\(s\) title, value that layout layouts\/meter.json of m lacks/);
        } finally {
            await app.shutdown();
        }
    });
});
