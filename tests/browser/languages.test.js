// The bundle's language files, and the property inspector speaking the application's language.

import assert from 'node:assert/strict';
import { cp, mkdtemp, readFile, rm, writeFile } from 'node:fs/promises';
import { readFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import vm from 'node:vm';
import { after, before, test } from 'node:test';
import { StreamDeckApp } from '../../tools/streamdeck-sim/lib/StreamDeckApp.js';
import { startWebView } from '../../tools/streamdeck-sim/web/WebView.js';
import { openBrowser } from './lib/browser.js';
import {
    KEY_CONTEXT, OUTPUT, PREVIOUS_SCENE, SCENE, SCENE_CYCLE, dropdown, openInspector,
} from './lib/inspectorPage.js';
import { BUNDLE, artifact } from './lib/paths.js';

const LANGUAGES = ['de', 'en', 'es', 'fr', 'ja', 'ko', 'zh_CN', 'zh_TW'];
const readJson = (file) => JSON.parse(readFileSync(path.join(BUNDLE, file), 'utf8'));
const manifest = readJson('manifest.json');
const files = Object.fromEntries(LANGUAGES.map((language) => [language, readJson(`${language}.json`)]));

// The page's strings script in a bare context, for its functions and constants that need no browser.
function stringsScript() {
    const context = vm.createContext({});
    vm.runInContext(readFileSync(path.join(BUNDLE, 'inspector/strings.js'), 'utf8'), context);
    return (expression) => vm.runInContext(expression, context);
}

// Every string's path in a language file, e.g. "Localization/scene/Choose" or "…/States/1/Name".
function stringPaths(node, prefix = []) {
    if (typeof node === 'string') return [prefix.join('/')];
    return Object.entries(node).flatMap(([key, value]) => stringPaths(value, [...prefix, key]));
}
const at = (node, joined) => joined.split('/').reduce((value, key) => value?.[key], node);

test('each language file holds every string en.json does, filled in, and nothing else', () => {
    const expected = stringPaths(files.en).sort();
    for (const language of LANGUAGES) {
        assert.deepEqual(stringPaths(files[language]).sort(), expected, language);
        for (const joined of expected) {
            assert.match(at(files[language], joined), /\S/, `${language}: ${joined}`);
        }
        // Lumetra's name is a name: never translated. The stale-name mark keeps its slot.
        assert.equal(files[language].Name, manifest.Name, language);
        assert.match(files[language].Localization.NotInLumetra, /\{name\}/, language);
    }
});

test('en.json says what the manifest says, for the plugin, each action and each state', () => {
    const en = files.en;
    for (const field of ['Name', 'Description', 'Category']) assert.equal(en[field], manifest[field], field);
    const actions = Object.keys(en).filter((key) => key.startsWith(`${manifest.UUID}.`));
    assert.deepEqual(actions.sort(), manifest.Actions.map((action) => action.UUID).sort());
    // Each action's visible strings in the manifest's shape, dial texts included once it has them.
    for (const action of manifest.Actions) {
        const visible = { Name: action.Name, Tooltip: action.Tooltip };
        if (action.States.some((state) => 'Name' in state)) visible.States = action.States.map((state) => ({ Name: state.Name }));
        if (action.Encoder?.TriggerDescription) visible.Encoder = { TriggerDescription: action.Encoder.TriggerDescription };
        assert.deepEqual(en[action.UUID], visible, action.UUID);
    }
});

test('every action but Previous scene sits on a dial too, with the layout whose items the plugin fills and its texts translated', () => {
    for (const action of manifest.Actions) {
        // Going back to the scene before has nothing to turn through.
        if (action.UUID === PREVIOUS_SCENE) {
            assert.deepEqual(action.Controllers, ['Keypad']);
            assert.equal(action.Encoder, undefined);
            continue;
        }
        assert.deepEqual(action.Controllers, ['Keypad', 'Encoder'], action.UUID);
        // The plugin's setFeedback sets "title" and "value": the built-in layout that has both.
        assert.equal(action.Encoder.layout, '$A1', action.UUID);
        const english = action.Encoder.TriggerDescription;
        assert.deepEqual(Object.keys(english).sort(), ['Push', 'Rotate', 'Touch'], action.UUID);
        // A file copied from en.json and left as it was would pass the test of keys above.
        for (const language of LANGUAGES.filter((code) => code !== 'en')) {
            const texts = files[language][action.UUID].Encoder.TriggerDescription;
            for (const trigger of Object.keys(english)) {
                assert.notEqual(texts[trigger], english[trigger], `${language} ${action.UUID} ${trigger}`);
            }
        }
    }
});

test('the words the plugin itself shows on keys and strips are translated, the key title\'s last line one word', () => {
    // No page shows them, so a file with en.json's words copied in would otherwise pass unseen.
    for (const language of LANGUAGES.filter((code) => code !== 'en')) {
        for (const word of ['Closed', 'PressAgain', 'LumetraClosed', 'NoHotkeys', 'ShowOnly', 'NoPreviousScene']) {
            assert.notEqual(files[language].Localization[word], files.en.Localization[word], `${language} ${word}`);
        }
    }
    for (const language of LANGUAGES) assert.doesNotMatch(files[language].Localization.Closed, /\s/, language);
});

test('the page\'s built-in English, for when no file can be read, is en.json\'s', () => {
    const script = stringsScript();
    assert.deepEqual(JSON.parse(script('JSON.stringify(BUILT_IN_ENGLISH)')), files.en.Localization);
});

test('the application\'s language picks the file: exact, without its region, else English', () => {
    const script = stringsScript();
    for (const [language, file] of [
        ['ja', 'ja'], ['de', 'de'], ['zh_CN', 'zh_CN'], ['zh_TW', 'zh_TW'], ['zh-TW', 'zh_TW'],
        ['de_AT', 'de'], ['fr-CA', 'fr'], ['pt', 'en'], ['zh', 'en'], ['', 'en'], [undefined, 'en'], [7, 'en'],
    ]) {
        assert.equal(script(`languageFileOf(${JSON.stringify(language) ?? 'undefined'})`), file, String(language));
    }
});

let browser;
before(async () => {
    browser = await openBrowser();
});
after(async () => {
    await browser.close();
});

// What the page shows for a scene key whose object left Lumetra, then with the two notices;
// an output key's label, placeholder and options; a scene cycle's list on its way from empty
// to every scene; and a previous-scene key's page.
async function visibleStrings(options) {
    const shown = {};
    const scene = await openInspector(browser, { ...options, settings: { lm_object_name: 'Main $& <b>' } });
    try {
        const { app, page } = scene;
        shown.lang = await page.evaluate(() => document.documentElement.lang);
        shown.title = await page.title();
        shown.label = await page.locator('#object-label').textContent();
        app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Intro', 'Outro'] });
        await page.waitForFunction(() => document.querySelector('#object').options.length === 3);
        shown.missing = (await dropdown(page)).texts[0];
        if (options.screenshots) await page.screenshot({ path: artifact(`${options.screenshots}-list.png`) });

        app.sendToInspector(SCENE, KEY_CONTEXT, { app_running_as_admin: true });
        await page.locator('#notice').waitFor({ state: 'visible' });
        shown.admin = await page.locator('#notice').textContent();
        app.sendToInspector(SCENE, KEY_CONTEXT, { app_not_running: true });
        await page.waitForFunction((admin) => document.querySelector('#notice').textContent !== admin, shown.admin);
        shown.notRunning = await page.locator('#notice').textContent();
        if (options.screenshots) await page.screenshot({ path: artifact(`${options.screenshots}-not-running.png`) });

        // Cleared choice and an empty list, then a list: the two placeholders.
        app.send({ event: 'didReceiveSettings', action: SCENE, context: KEY_CONTEXT, payload: { settings: {} } });
        app.sendToInspector(SCENE, KEY_CONTEXT, { options: [] });
        await page.waitForFunction(() => document.querySelector('#object').options.length === 1);
        shown.none = (await dropdown(page)).texts[0];
        app.sendToInspector(SCENE, KEY_CONTEXT, { options: ['Intro'] });
        await page.waitForFunction(() => document.querySelector('#object').options.length === 2);
        shown.choose = (await dropdown(page)).texts[0];
    } finally {
        await scene.close();
    }
    const output = await openInspector(browser, { ...options, action: OUTPUT });
    try {
        const text = (selector) => output.page.locator(selector).textContent();
        shown.outputLabel = await text('#object-label');
        shown.waiting = (await dropdown(output.page)).texts[0];
        shown.modeLabel = await text('#output-mode-label');
        shown.modes = (await output.page.locator('#output-mode option').allTextContents()).join(' / ');
        shown.confirmOff = await text('#confirm-off-label');
        shown.showTime = await text('#show-time-label');
        await output.page.locator('#output-mode').selectOption('none');
        shown.confirmOffUnused = await text('#confirm-off-unused:visible');
    } finally {
        await output.close();
    }
    const cycle = await openInspector(browser, { ...options, action: SCENE_CYCLE });
    try {
        const { app, page } = cycle;
        const text = (selector) => page.locator(selector).textContent();
        const placeholder = () => text('#scene-add option:first-child');
        shown.listLabel = await text('#scene-list-label');
        shown.empty = await text('#scene-list-empty:visible');
        shown.addButton = await page.locator('#scene-add-button').getAttribute('aria-label');
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { app_not_running: true });
        await page.locator('#notice').waitFor({ state: 'visible' });
        shown.cycleNotRunning = await text('#notice');
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: [] });
        await page.locator('#notice').waitFor({ state: 'hidden' });
        shown.cycleNone = await placeholder();
        app.sendToInspector(SCENE_CYCLE, KEY_CONTEXT, { options: ['Intro'] });
        await page.locator('#scene-add:enabled').waitFor();
        shown.add = await placeholder();
        await page.locator('#scene-add').selectOption('Intro');
        await page.locator('#scene-add-button').click();
        await page.locator('#scene-list li').waitFor();
        shown.allAdded = await placeholder();
        shown.edits = (await page.locator('#scene-list button').evaluateAll((buttons) => buttons.map((button) => button.title))).join(' / ');
        if (options.screenshots) await page.screenshot({ path: artifact(`${options.screenshots}-scene-cycle.png`) });
    } finally {
        await cycle.close();
    }
    const previous = await openInspector(browser, { ...options, action: PREVIOUS_SCENE });
    try {
        shown.about = await previous.page.locator('#about:visible').textContent();
    } finally {
        await previous.close();
    }
    return shown;
}

// The same, as the language file says it should be.
function expectedStrings(strings, lang) {
    return {
        lang,
        title: strings.PageTitle,
        label: strings.scene.Label,
        missing: strings.NotInLumetra.replace('{name}', () => 'Main $& <b>'),
        admin: strings.RunningAsAdmin,
        notRunning: strings.scene.NotRunning,
        none: strings.scene.None,
        choose: strings.scene.Choose,
        outputLabel: strings.output.Label,
        waiting: strings.Waiting,
        modeLabel: strings.OutputMode.Label,
        modes: ['toggle', 'on', 'off', 'none'].map((mode) => strings.OutputMode[mode]).join(' / '),
        confirmOff: strings.ConfirmOff,
        showTime: strings.ShowTime,
        confirmOffUnused: strings.ConfirmOffUnused,
        listLabel: strings.scenecycle.Label,
        empty: strings.scenecycle.Empty,
        addButton: strings.scenecycle.Add,
        cycleNotRunning: strings.scenecycle.NotRunning,
        cycleNone: strings.scenecycle.None,
        add: strings.scenecycle.Choose,
        allAdded: strings.scenecycle.AllAdded,
        edits: [strings.scenecycle.MoveUp, strings.scenecycle.MoveDown, strings.scenecycle.Remove].join(' / '),
        about: strings.previousscene.About,
    };
}

test('the inspector in Japanese and in German: every string from the language file, Lumetra\'s names as they are', async () => {
    for (const [language, lang, sample] of [['ja', 'ja', 'シーン'], ['de', 'de', 'Szene']]) {
        const shown = await visibleStrings({ language, screenshots: `inspector-${language}` });
        assert.deepEqual(shown, expectedStrings(files[language].Localization, lang), language);
        assert.equal(shown.label, sample, language);
        assert.ok(shown.missing.startsWith('Main $& <b>'), shown.missing);
        // Not English anywhere: a page that fell back would show en.json's texts.
        const english = expectedStrings(files.en.Localization, 'en');
        for (const [field, text] of Object.entries(shown)) assert.notEqual(text, english[field], `${language} ${field}`);

        // The picture for people: a key's choice while Lumetra is closed.
        const inspector = await openInspector(browser, { language, settings: { lm_object_name: 'Main Stage' } });
        try {
            inspector.app.sendToInspector(SCENE, KEY_CONTEXT, { app_not_running: true });
            await inspector.page.locator('#notice').waitFor({ state: 'visible' });
            await inspector.page.screenshot({ path: artifact(`inspector-${language}.png`) });
        } finally {
            await inspector.close();
        }
    }
});

test('a language the plugin lacks, and a faulty info, show English', async () => {
    for (const [language, screenshots] of [['pt', 'inspector-pt-fallback'], [{ not: 'a language' }, undefined]]) {
        const shown = await visibleStrings({ language, screenshots });
        assert.deepEqual(shown, expectedStrings(files.en.Localization, 'en'), JSON.stringify(language));
    }
});

// A copy of the page with the language files given, to see what it does when some are lacking.
async function bundleCopy(languageFiles) {
    const folder = await mkdtemp(path.join(tmpdir(), 'lumetra-inspector-'));
    await cp(path.join(BUNDLE, 'inspector'), path.join(folder, 'inspector'), { recursive: true });
    for (const [name, content] of Object.entries(languageFiles)) {
        await writeFile(path.join(folder, name), typeof content === 'string' ? content : JSON.stringify(content));
    }
    return { url: pathToFileURL(path.join(folder, 'inspector/inspector.html')).href, remove: () => rm(folder, { recursive: true }) };
}

test('a string missing from a language file shows in English; no readable file at all shows the built-in English', async () => {
    const partial = structuredClone(files.de);
    delete partial.Localization.RunningAsAdmin;
    delete partial.Localization.scene.Choose;
    partial.Localization.scene.None = 42;
    delete partial.Localization.OutputMode.on;
    delete partial.Localization.scenecycle.Add;
    const cases = [
        // German with five holes: those five in English, the rest German.
        [{ 'en.json': files.en, 'de.json': partial }, 'de', {
            ...expectedStrings(files.de.Localization, 'de'),
            admin: files.en.Localization.RunningAsAdmin,
            choose: files.en.Localization.scene.Choose,
            none: files.en.Localization.scene.None,
            modes: [files.de.Localization.OutputMode.toggle, files.en.Localization.OutputMode.on,
                files.de.Localization.OutputMode.off, files.de.Localization.OutputMode.none].join(' / '),
            addButton: files.en.Localization.scenecycle.Add,
        }],
        // No files, or unreadable ones: English from the page itself.
        [{}, 'de', expectedStrings(files.en.Localization, 'en')],
        [{ 'en.json': '{ not json', 'de.json': '[]' }, 'de', expectedStrings(files.en.Localization, 'en')],
    ];
    for (const [languageFiles, language, expected] of cases) {
        const copy = await bundleCopy(languageFiles);
        try {
            assert.deepEqual(await visibleStrings({ language, url: copy.url }), expected, Object.keys(languageFiles).join());
        } finally {
            await copy.remove();
        }
    }
});

test('served over HTTP, as the simulator\'s deck page shows it, the page reads its language file as well', async () => {
    const deck = new StreamDeckApp();
    await deck.listen();
    const web = await startWebView(deck, { bundleDir: BUNDLE });
    try {
        for (const language of ['ko', 'zh_TW']) {
            const shown = await visibleStrings({ language, url: `${web.url}bundle/inspector/inspector.html` });
            assert.deepEqual(shown, expectedStrings(files[language].Localization, language.replace('_', '-')), language);
        }
    } finally {
        await web.close();
        await deck.shutdown();
    }
});
