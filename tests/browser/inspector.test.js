// The property inspector page alone, in Chromium, against a stand-in for the Stream Deck application.

import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { openBrowser } from './lib/browser.js';
import { readFileSync } from 'node:fs';
import path from 'node:path';
import {
    INSPECTOR_UUID, KEY_CONTEXT, OUTPUT, SCENE, dropdown, openInspector as open, outputOptions, storedSettings,
} from './lib/inspectorPage.js';
import { BUNDLE, artifact } from './lib/paths.js';
import { waitFor } from './lib/waitFor.js';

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

test('each kind of key labels its dropdown, and the label names the control; only an output key has options', async () => {
    for (const [action, label] of [[SCENE, 'Scene'], ['com.korvane.lumetra.hotkey', 'Hotkey'],
        [OUTPUT, 'Output'], ['com.korvane.lumetra.other', 'Item']]) {
        const inspector = await openInspector({ action });
        try {
            assert.equal(await inspector.page.getByLabel(label, { exact: true }).evaluate((e) => e.id), 'object');
            const options = inspector.page.locator('#output-mode, #confirm-off, #show-time');
            assert.equal(await options.evaluateAll((elements) => elements.filter((e) => e.checkVisibility()).length),
                action === OUTPUT ? 3 : 0, action);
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
        assert.deepEqual(await storedSettings(app, 3, SCENE), { lm_object_name: MARKUP });
        assert.deepEqual(await storedSettings(app, 1, SCENE), { lm_object_name: 'Intro' });
        assert.equal(await app.message(1), JSON.stringify({
            event: 'setSettings', context: INSPECTOR_UUID, payload: { lm_object_name: 'Intro' },
        }));
        assert.equal((await dropdown(page)).value, MARKUP);
        await page.screenshot({ path: artifact('inspector-markup.png') });
    } finally {
        await inspector.close();
    }
});

const localization = (language) => JSON.parse(readFileSync(path.join(BUNDLE, `${language}.json`), 'utf8')).Localization;

test('an output key\'s options show its settings at connect and follow didReceiveSettings; unknown values show the defaults', async () => {
    const defaults = { shown: true, mode: 'toggle', confirmOff: false, confirmOffUsable: true, showTime: false };
    const cases = [
        [{ lm_object_name: 'Stream', lm_output_mode: 'off', lm_confirm_off: true, lm_show_time: true },
            { shown: true, mode: 'off', confirmOff: true, confirmOffUsable: true, showTime: true }],
        [{ lm_output_mode: 'on', lm_show_time: true }, { shown: true, mode: 'on', confirmOff: false, confirmOffUsable: false, showTime: true }],
        [{}, defaults],
        [{ lm_output_mode: 'on' }, { ...defaults, mode: 'on', confirmOffUsable: false }],
        // A key that only shows keeps its second-press setting for a later mode that turns off.
        [{ lm_output_mode: 'none', lm_confirm_off: true }, { ...defaults, mode: 'none', confirmOff: true, confirmOffUsable: false }],
        // Wrong types and values, as a hand-edited profile might hold.
        [{ lm_output_mode: 'ON', lm_confirm_off: 'true', lm_show_time: 1 }, defaults],
        [{ lm_confirm_off: true }, { ...defaults, confirmOff: true }],
        [null, defaults],
    ];
    const inspector = await openInspector({ action: OUTPUT, settings: cases[0][0] });
    const { app, page } = inspector;
    try {
        assert.deepEqual(await outputOptions(page), cases[0][1]);
        for (const [settings, shown] of cases.slice(1)) {
            app.send({ event: 'didReceiveSettings', action: OUTPUT, context: KEY_CONTEXT, payload: { settings } });
            await waitFor(JSON.stringify(settings), async () =>
                JSON.stringify(await outputOptions(page)) === JSON.stringify(shown)).catch(async (error) => {
                assert.deepEqual(await outputOptions(page), shown, JSON.stringify(settings));
                throw error;
            });
        }
        // Restoring the options stores nothing: only the registration went out.
        assert.deepEqual(app.received.length, 1, app.received.join('\n'));
    } finally {
        await inspector.close();
    }
});

test('each option changed stores the whole settings, the key\'s name and other members kept, in English and German', async () => {
    for (const language of ['en', 'de']) {
        const words = localization(language);
        const inspector = await openInspector({ action: OUTPUT, language, settings: { lm_object_name: 'Stream', other: 1 } });
        const { app, page } = inspector;
        try {
            const mode = page.getByLabel(words.OutputMode.Label, { exact: true });
            assert.deepEqual(await mode.locator('option').allTextContents(),
                [words.OutputMode.toggle, words.OutputMode.on, words.OutputMode.off, words.OutputMode.none], language);
            await mode.selectOption('off');
            assert.deepEqual(await storedSettings(app, 1, OUTPUT), { lm_object_name: 'Stream', other: 1, lm_output_mode: 'off' });
            await page.getByLabel(words.ConfirmOff, { exact: true }).check();
            assert.deepEqual(await storedSettings(app, 3, OUTPUT),
                { lm_object_name: 'Stream', other: 1, lm_output_mode: 'off', lm_confirm_off: true });
            // A click on the text toggles its box, as a label's should.
            await page.getByText(words.ShowTime, { exact: true }).click();
            assert.deepEqual(await storedSettings(app, 5, OUTPUT),
                { lm_object_name: 'Stream', other: 1, lm_output_mode: 'off', lm_confirm_off: true, lm_show_time: true });
            await page.getByLabel(words.ConfirmOff, { exact: true }).uncheck();
            assert.deepEqual(await storedSettings(app, 7, OUTPUT),
                { lm_object_name: 'Stream', other: 1, lm_output_mode: 'off', lm_confirm_off: false, lm_show_time: true });

            // A pick keeps the options.
            app.sendToInspector(OUTPUT, KEY_CONTEXT, { options: ['Main Out', 'Stream'] });
            await page.locator('#object:enabled').waitFor();
            await page.locator('#object').selectOption('Main Out');
            assert.deepEqual(await storedSettings(app, 9, OUTPUT),
                { lm_object_name: 'Main Out', other: 1, lm_output_mode: 'off', lm_confirm_off: false, lm_show_time: true });
            if (language === 'de') await page.screenshot({ path: artifact('inspector-output-de.png') });

            // Settings changed elsewhere replace the page's copy: the next change builds on them.
            app.send({ event: 'didReceiveSettings', action: OUTPUT, context: KEY_CONTEXT, payload: { settings: { lm_object_name: 'Stream', lm_output_mode: 'none' } } });
            await page.waitForFunction(() => document.querySelector('#output-mode').value === 'none');
            assert.deepEqual(await dropdown(page), { texts: ['Main Out', 'Stream'], value: 'Stream', disabled: false });
            await page.getByLabel(words.ShowTime, { exact: true }).check();
            assert.deepEqual(await storedSettings(app, 11, OUTPUT), { lm_object_name: 'Stream', lm_output_mode: 'none', lm_show_time: true });
            assert.equal(app.received.length, 13, language);
        } finally {
            await inspector.close();
        }
    }
});

test('"Press twice to turn off" is disabled, saying why, while the mode cannot turn the output off, and keeps its value', async () => {
    const inspector = await openInspector({ action: OUTPUT, settings: { lm_object_name: 'Stream', lm_confirm_off: true } });
    const { app, page } = inspector;
    const mode = page.getByLabel('When pressed', { exact: true });
    try {
        let index = 1;
        for (const [value, usable] of [['none', false], ['toggle', true], ['on', false], ['off', true]]) {
            await mode.selectOption(value);
            assert.deepEqual(await storedSettings(app, index, OUTPUT), { lm_object_name: 'Stream', lm_confirm_off: true, lm_output_mode: value });
            index += 2;
            assert.deepEqual(await outputOptions(page),
                { shown: true, mode: value, confirmOff: true, confirmOffUsable: usable, showTime: false }, value);
        }
        await mode.selectOption('none');
        await storedSettings(app, index, OUTPUT);
        assert.equal(await page.getByText('Only when a press can turn the output off.', { exact: true }).isVisible(), true);
        await page.screenshot({ path: artifact('inspector-show-only.png') });
        // A click on the disabled box's text changes nothing and stores nothing: the next change
        // stored is the next one made.
        await page.getByText('Press twice to turn off', { exact: true }).click({ force: true });
        await page.getByLabel('Show time on air', { exact: true }).check();
        assert.deepEqual(await storedSettings(app, index + 2, OUTPUT),
            { lm_object_name: 'Stream', lm_confirm_off: true, lm_output_mode: 'none', lm_show_time: true });
        assert.equal(app.received.length, index + 4);
    } finally {
        await inspector.close();
    }
});
