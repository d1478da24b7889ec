// One key instance as the Stream Deck application holds it: where it sits, its settings, and what
// the plugin last made it show.

import { stableId } from './identifiers.js';

export class Key {
    // `action`: the full action UUID, `kind` its short name, `states` the manifest's count of
    // images; `nameSetting`: the settings member that names the key's object, if the plugin has one.
    constructor({ id, action, kind, settings = {}, column, row, states = 1, nameSetting = null }) {
        this.id = id;
        this.controller = 'Keypad';
        this.action = action;
        this.kind = kind;
        this.context = stableId(`key:${id}`);
        this.settings = settings;
        this.nameSetting = nameSetting;
        this.column = column;
        this.row = row;
        this.states = states;
        this.state = 0;
        this.title = '';
        // When state, title and settings last took their present values, in the record's clock.
        this.changedAt = { state: 0, title: 0, settings: 0 };
        // When the plugin sent showAlert and showOk for it, in the record's clock.
        this.alerts = [];
        this.oks = [];
        this.visible = false;
        // When the key last disappeared (record's clock), null while it is on the page or never went.
        this.disappearedAt = null;
        // Whether a command for it came too long after it disappeared (reported once).
        this.goneFaultSeen = false;
        // Commands it cannot take that were reported already (reported once each).
        this.misplacedSeen = new Set();
        this.inspector = null;
    }

    // The payload of willAppear, willDisappear, keyDown, keyUp and didReceiveSettings. A key event
    // from inside a multi-action has no coordinates and may carry the state the user chose for
    // that step (`desiredState`, left out when undefined).
    payload({ multiAction = false, desiredState } = {}) {
        const payload = multiAction
            ? { controller: 'Keypad', isInMultiAction: true, settings: this.settings }
            : {
                controller: 'Keypad',
                coordinates: { column: this.column, row: this.row },
                isInMultiAction: false,
                settings: this.settings,
            };
        if (this.states > 1) payload.state = this.state;
        if (multiAction && desiredState !== undefined) payload.userDesiredState = desiredState;
        return payload;
    }

    // Sets a shown property and notes when its value changed.
    change(property, value, at) {
        if (JSON.stringify(this[property]) === JSON.stringify(value)) return;
        this[property] = value;
        this.changedAt[property] = at;
    }

    objectName() {
        const name = this.nameSetting === null ? undefined : this.settings?.[this.nameSetting];
        return typeof name === 'string' ? name : '';
    }
}
