// Opens the property inspector page alone against a FakeApplication, the way the Stream Deck
// application does: it calls connectElgatoStreamDeckSocket with JSON texts.

import assert from 'node:assert/strict';

import { FakeApplication } from './FakeApplication.js';
import { INSPECTOR_URL } from './paths.js';

export const SCENE = 'com.korvane.lumetra.scene';
export const OUTPUT = 'com.korvane.lumetra.output';
export const PREVIOUS_SCENE = 'com.korvane.lumetra.previousscene';
export const SCENE_CYCLE = 'com.korvane.lumetra.scenecycle';
export const INSPECTOR_UUID = 'A1B2C3D4E5F60718293A4B5C6D7E8F90';
export const KEY_CONTEXT = 'F00DF00DF00DF00DF00DF00DF00DF00D';

// Resolves once the page has registered, that is once its strings are in.
export async function openInspector(browser, { action = SCENE, settings = {}, language = 'en', url = INSPECTOR_URL } = {}) {
    const app = await FakeApplication.start();
    const page = await browser.newPage();
    await page.goto(url);
    const info = { application: { language, platform: 'windows', version: '6.9.0' }, devicePixelRatio: 1 };
    const actionInfo = {
        action, context: KEY_CONTEXT, device: 'DEVICE1',
        payload: { settings, coordinates: { column: 0, row: 0 } },
    };
    await page.evaluate(
        ([port, uuid, info, actionInfo]) => {
            connectElgatoStreamDeckSocket(port, uuid, 'registerPropertyInspector', info, actionInfo);
        },
        [app.port, INSPECTOR_UUID, JSON.stringify(info), JSON.stringify(actionInfo)],
    );
    await app.message(0);
    return { app, page, async close() { await page.close(); await app.close(); } };
}

export async function dropdown(page) {
    return page.locator('#object').evaluate((select) => ({
        texts: [...select.options].map((option) => option.textContent),
        value: select.value,
        disabled: select.disabled,
    }));
}

// An output key's options as the page shows them. "Press twice to turn off" can be used only
// where a press can turn the output off; the line saying so shows while it cannot.
export async function outputOptions(page) {
    return page.evaluate(() => {
        const mode = document.querySelector('#output-mode');
        const confirmOff = document.querySelector('#confirm-off');
        const unused = document.querySelector('#confirm-off-unused');
        if (confirmOff.disabled !== unused.checkVisibility()) throw new Error('the box and the line saying why disagree');
        return {
            shown: !document.querySelector('#output-options').hidden,
            mode: mode.value,
            confirmOff: confirmOff.checked,
            confirmOffUsable: !confirmOff.disabled,
            showTime: document.querySelector('#show-time').checked,
        };
    });
}

// The settings the page stored with its messages number `index` and `index + 1`: each change goes
// to the application with setSettings and to the plugin with sendToPlugin, the same whole object.
export async function storedSettings(app, index, action) {
    const settings = JSON.parse(await app.message(index)).payload;
    const sent = [await app.message(index), await app.message(index + 1)];
    const expected = [
        { event: 'setSettings', context: INSPECTOR_UUID, payload: settings },
        { event: 'sendToPlugin', action, context: INSPECTOR_UUID, payload: settings },
    ].map((message) => JSON.stringify(message));
    assert.deepEqual(sent, expected, 'a setSettings and a sendToPlugin of one settings object');
    return settings;
}
