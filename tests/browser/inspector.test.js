// The property inspector page alone, in Chromium, against a stand-in for the Stream Deck application.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openBrowser } from './lib/browser.js';
import { INSPECTOR_UUID, KEY_CONTEXT, SCENE, dropdown, openInspector as open } from './lib/inspectorPage.js';
import { artifact } from './lib/paths.js';

const MARKUP = '<b>x</b> & "q"';

let browser;
before(async () => {
    browser = await openBrowser();
});
after(async () => {
    await browser.close();
});

const openInspector = (options) => open(browser, options);

test('registers with the exact message and shows the key\'s choice before any list', async () => {
    const inspector = await openInspector({ settings: { lm_object_name: 'Intro', other: 1 } });
    try {
        assert.equal(inspector.app.received[0], `{"event":"registerPropertyInspector","uuid":"${INSPECTOR_UUID}"}`);
        assert.deepEqual(await dropdown(inspector.page), { texts: ['Intro'], value: 'Intro', disabled: true });
    } finally {
        await inspector.close();
    }
});

test('each kind of key labels its dropdown, and the label names the control', async () => {
    for (const [action, label] of [[SCENE, 'Scene'], ['com.korvane.lumetra.hotkey', 'Hotkey'],
        ['com.korvane.lumetra.output', 'Output']]) {
        const inspector = await openInspector({ action });
        try {
            assert.equal(await inspector.page.getByLabel(label, { exact: true }).evaluate((e) => e.id), 'object');
        } finally {
            await inspector.close();
        }
    }
});

test('a list fills the dropdown in Lumetra\'s order and keeps the key\'s choice selected', async () => {
    const inspector = await openInspector({ settings: { lm_object_name: 'Main' } });
    try {
        inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Intro', 'Main', 'Outro'] });
        await inspector.page.waitForFunction(() => document.querySelector('#object').options.length === 3);
        assert.deepEqual(await dropdown(inspector.page), { texts: ['Intro', 'Main', 'Outro'], value: 'Main', disabled: false });
        await inspector.page.screenshot({ path: artifact('inspector-list.png') });

        // The key's object vanished from Lumetra: the choice stays visible and selected, marked.
        inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Intro', 'Outro'] });
        await inspector.page.waitForFunction(() => document.querySelector('#object').options.length === 3
            && document.querySelector('#object').options[0].textContent !== 'Intro');
        assert.deepEqual(await dropdown(inspector.page),
            { texts: ['Main (not in Lumetra)', 'Intro', 'Outro'], value: 'Main', disabled: false });

        // An empty list, with no choice: a placeholder says so instead of a blank dropdown.
        inspector.app.send({ event: 'didReceiveSettings', action: SCENE, context: KEY_CONTEXT, payload: { settings: {} } });
        inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { options: [] });
        await inspector.page.waitForFunction(() => document.querySelector('#object').options.length === 1);
        assert.deepEqual(await dropdown(inspector.page), { texts: ['Lumetra has no scenes'], value: '', disabled: false });
    } finally {
        await inspector.close();
    }
});

test('"Lumetra is not running" shows until a list arrives', async () => {
    const inspector = await openInspector({ settings: { lm_object_name: 'Main' } });
    const notice = inspector.page.locator('#notice');
    try {
        inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { app_not_running: true });
        await notice.waitFor({ state: 'visible' });
        assert.match(await notice.textContent(), /Lumetra is not running/);
        assert.equal((await dropdown(inspector.page)).disabled, true);
        await inspector.page.screenshot({ path: artifact('inspector-not-running.png') });

        inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Main', 'Outro'] });
        await notice.waitFor({ state: 'hidden' });
        assert.deepEqual(await dropdown(inspector.page), { texts: ['Main', 'Outro'], value: 'Main', disabled: false });
    } finally {
        await inspector.close();
    }
});

test('Lumetra running as administrator: the notice says what to do, until a list arrives', async () => {
    const inspector = await openInspector({ action: 'com.korvane.lumetra.output', settings: { lm_object_name: 'Stream' } });
    const notice = inspector.page.locator('#notice');
    try {
        inspector.app.sendToInspector('com.korvane.lumetra.output', KEY_CONTEXT, { app_running_as_admin: true });
        await notice.waitFor({ state: 'visible' });
        const text = await notice.textContent();
        assert.match(text, /Lumetra is running as administrator/);
        assert.match(text, /Run Lumetra without administrator rights, or run the Stream Deck application as administrator too/);
        assert.equal((await dropdown(inspector.page)).disabled, true);
        await inspector.page.screenshot({ path: artifact('inspector-admin.png') });

        // Each notice replaces the other; a list clears either.
        inspector.app.sendToInspector('com.korvane.lumetra.output', KEY_CONTEXT, { app_not_running: true });
        await inspector.page.waitForFunction(() => /not running/.test(document.querySelector('#notice').textContent));
        assert.doesNotMatch(await notice.textContent(), /administrator/);
        inspector.app.sendToInspector('com.korvane.lumetra.output', KEY_CONTEXT, { app_running_as_admin: true });
        await inspector.page.waitForFunction(() => /administrator/.test(document.querySelector('#notice').textContent));
        inspector.app.sendToInspector('com.korvane.lumetra.output', KEY_CONTEXT, { options: ['Main Out', 'Stream'] });
        await notice.waitFor({ state: 'hidden' });
        assert.deepEqual(await dropdown(inspector.page), { texts: ['Main Out', 'Stream'], value: 'Stream', disabled: false });
    } finally {
        await inspector.close();
    }
});

test('a name with markup is shown as text and sent back exactly when picked with the keyboard', async () => {
    const inspector = await openInspector();
    const { app, page } = inspector;
    try {
        app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Intro', MARKUP] });
        await page.waitForFunction(() => document.querySelector('#object').options.length === 3);
        assert.deepEqual(await dropdown(page), { texts: ['Choose a scene', 'Intro', MARKUP], value: '', disabled: false });
        assert.equal(await page.locator('#object b').count(), 0);

        await page.keyboard.press('Tab');
        assert.equal(await page.evaluate(() => document.activeElement.id), 'object');
        await page.keyboard.press('ArrowDown');
        await page.keyboard.press('ArrowDown');
        const sent = await app.message(2);
        assert.equal(await app.message(1), JSON.stringify({
            event: 'sendToPlugin', action: SCENE, context: INSPECTOR_UUID, payload: { lm_object_name: 'Intro' },
        }));
        assert.equal(sent, JSON.stringify({
            event: 'sendToPlugin', action: SCENE, context: INSPECTOR_UUID, payload: { lm_object_name: MARKUP },
        }));
        assert.equal((await dropdown(page)).value, MARKUP);
        await page.screenshot({ path: artifact('inspector-markup.png') });
    } finally {
        await inspector.close();
    }
});
