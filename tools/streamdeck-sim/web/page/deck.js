// The deck page: draws the keys (and a Stream Deck +'s dials with their touch strip) from the
// simulator's state stream, presses a key when it is clicked, turns, pushes or taps a dial, and
// shows the selected key's or dial's property inspector beside the deck.
'use strict';

const ALERT_MS = 1500;
const MAX_TITLE_LINES = 3;

// Titles as the Stream Deck draws them: the plugin's own line breaks, at most three lines.
function titleLines(title) {
  return title === '' ? [] : title.split('\n').slice(0, MAX_TITLE_LINES);
}

function stateWord(key) {
  if (key.states < 2) return '';
  return key.state === 1 ? 'on' : 'off';
}

class DeckPage {
  constructor(document) {
    this.document = document;
    this.grid = document.getElementById('grid');
    this.dialRow = document.getElementById('dials');
    this.dialSlots = []; // by column
    this.panel = document.getElementById('inspector');
    this.heading = document.getElementById('inspector-heading');
    this.slots = new Map(); // "column,row" → slot element
    this.alertsSeen = new Map(); // key id → alert count already shown
    this.oksSeen = new Map(); // key id → ok count already shown
    this.selected = null;
    this.size = '';
  }

  render(deck) {
    this.layOut(deck.device);
    this.document.getElementById('deck-heading').textContent = deck.device.name;
    const byPlace = new Map(deck.keys.map((key) => [`${key.column},${key.row}`, key]));
    for (const [place, slot] of this.slots) this.fill(slot, byPlace.get(place));
    this.layOutDials(deck.device.dials);
    const byColumn = new Map(deck.dials.map((dial) => [dial.column, dial]));
    this.dialSlots.forEach((slot, column) => this.fillDial(slot, byColumn.get(column)));
  }

  layOutDials(count) {
    if (count === this.dialSlots.length) return;
    this.dialSlots = Array.from({ length: count }, () => {
      const slot = this.document.createElement('div');
      slot.className = 'dial-slot';
      return slot;
    });
    this.dialRow.hidden = count === 0;
    this.dialRow.style.gridTemplateColumns = `repeat(${count}, var(--segment))`;
    this.dialRow.replaceChildren(...this.dialSlots);
  }

  // A dial's segment of the strip shows its layout's items as the plugin set them: text items as
  // text (the title on top), images on the left, bars beneath; tapping it is a touch.
  fillDial(slot, dial) {
    if (!dial) {
      if (slot.dataset.dial !== '') {
        slot.dataset.dial = '';
        const segment = this.document.createElement('div');
        segment.className = 'segment empty';
        const knob = this.document.createElement('div');
        knob.className = 'knob empty';
        slot.replaceChildren(segment, knob);
      }
      return;
    }
    if (slot.dataset.dial !== dial.id) this.buildDial(slot, dial);
    const segment = slot.querySelector('.segment');
    const text = (item) => (item.value === null ? '' : String(item.value));
    const signature = JSON.stringify([dial.items, dial.icon]);
    if (segment.shownItems !== signature) {
      segment.shownItems = signature;
      const title = dial.items.find((item) => item.key === 'title');
      const parts = [];
      if (title) parts.push(this.stripItem('title', 'text', text(title)));
      const row = this.document.createElement('div');
      row.className = 'strip-row';
      for (const item of dial.items) {
        if (item === title) continue;
        if (item.type === 'pixmap') {
          const image = item.key === 'icon' && item.value === null ? dial.icon : item.value;
          if (image) row.append(this.stripImage(item.key, image));
        } else if (item.type === 'text') {
          row.append(this.stripItem(item.key, 'text', text(item)));
        } else {
          parts.push(this.stripBar(item.key, Number(item.value ?? 0)));
        }
      }
      parts.splice(title ? 1 : 0, 0, row);
      segment.replaceChildren(...parts);
      const shown = dial.items.filter((item) => item.type === 'text').map((item) => `${item.key} ${JSON.stringify(text(item))}`);
      segment.setAttribute('aria-label', `Touch strip of dial ${dial.id}: ${shown.join(', ') || 'empty'}`);
    }
    slot.classList.toggle('selected', dial.id === this.selected);
    this.flashNew(segment, dial);
  }

  stripItem(key, type, value) {
    const element = this.document.createElement('span');
    element.className = `item ${type} ${key === 'title' ? 'strip-title' : ''}`;
    element.dataset.item = key;
    element.textContent = value;
    return element;
  }

  stripImage(key, source) {
    const image = this.document.createElement('img');
    image.className = 'item pixmap';
    image.dataset.item = key;
    image.alt = '';
    image.src = source;
    return image;
  }

  stripBar(key, value) {
    const bar = this.document.createElement('div');
    bar.className = 'item bar';
    bar.dataset.item = key;
    const fill = this.document.createElement('span');
    fill.style.width = `${Math.max(0, Math.min(100, value))}%`;
    bar.append(fill);
    return bar;
  }

  buildDial(slot, dial) {
    slot.dataset.dial = dial.id;
    const segment = this.document.createElement('button');
    segment.type = 'button';
    segment.className = 'segment';
    segment.addEventListener('click', () => this.post(`/dials/${encodeURIComponent(dial.id)}/tap`));

    const controls = this.document.createElement('div');
    controls.className = 'knob';
    const control = (label, text, path) => {
      const button = this.document.createElement('button');
      button.type = 'button';
      button.textContent = text;
      button.setAttribute('aria-label', `${label} dial ${dial.id}`);
      button.addEventListener('click', () => this.post(`/dials/${encodeURIComponent(dial.id)}/${path}`));
      return button;
    };
    const push = control('Push', '', 'push');
    push.className = 'push';
    controls.append(control('Turn left', '⟲', 'turn?ticks=-1'), push, control('Turn right', '⟳', 'turn?ticks=1'));

    const caption = this.document.createElement('div');
    caption.className = 'caption';
    const name = this.document.createElement('span');
    name.className = 'name';
    name.textContent = dial.id;
    caption.append(name);
    if (dial.hasInspector) {
      const gear = this.document.createElement('button');
      gear.type = 'button';
      gear.className = 'gear';
      gear.textContent = '⚙';
      gear.setAttribute('aria-label', `Settings of dial ${dial.id}`);
      gear.addEventListener('click', () => this.select(dial.id, 'Dial'));
      caption.append(gear);
    }
    slot.replaceChildren(segment, controls, caption);
    this.forgetFlashes(dial.id);
  }

  layOut({ columns, rows }) {
    const size = `${columns}x${rows}`;
    if (size === this.size) return;
    this.size = size;
    this.slots.clear();
    this.grid.style.gridTemplateColumns = `repeat(${columns}, var(--key))`;
    const slots = [];
    for (let row = 0; row < rows; row += 1) {
      for (let column = 0; column < columns; column += 1) {
        const slot = this.document.createElement('div');
        slot.className = 'slot';
        this.slots.set(`${column},${row}`, slot);
        slots.push(slot);
      }
    }
    this.grid.replaceChildren(...slots);
  }

  // Updates a slot in place, so that focus and a press in progress survive the frequent updates.
  fill(slot, key) {
    if (!key) {
      if (slot.dataset.key !== '') {
        slot.dataset.key = '';
        const empty = this.document.createElement('div');
        empty.className = 'empty';
        slot.replaceChildren(empty);
      }
      return;
    }
    if (slot.dataset.key !== key.id) this.build(slot, key);
    const button = slot.querySelector('.key');
    const image = button.querySelector('img');
    if (key.image === null) image.removeAttribute('src');
    else if (image.getAttribute('src') !== key.image) image.src = key.image;

    const title = button.querySelector('.title');
    title.className = `title ${key.titleAlignment}`;
    const lines = titleLines(key.title);
    if (JSON.stringify(lines) !== title.dataset.lines) {
      title.dataset.lines = JSON.stringify(lines);
      title.replaceChildren(...lines.map((line) => {
        const span = this.document.createElement('span');
        span.textContent = line;
        return span;
      }));
    }
    const word = stateWord(key);
    button.setAttribute('aria-label', `${key.kind} key ${key.id}: ${lines.join(' ') || 'no title'}${word ? `, ${word}` : ''}`);
    button.dataset.state = String(key.state);
    const state = slot.querySelector('.caption .state');
    state.textContent = word;
    state.classList.toggle('on', word === 'on');
    slot.classList.toggle('selected', key.id === this.selected);

    this.flashNew(button, key);
  }

  build(slot, key) {
    slot.dataset.key = key.id;
    const button = this.document.createElement('button');
    button.type = 'button';
    button.className = 'key';
    const image = this.document.createElement('img');
    image.alt = '';
    const title = this.document.createElement('div');
    title.className = 'title';
    title.setAttribute('aria-hidden', 'true');
    button.append(image, title);
    button.addEventListener('click', () => this.post(`/keys/${encodeURIComponent(key.id)}/press`));

    const caption = this.document.createElement('div');
    caption.className = 'caption';
    const name = this.document.createElement('span');
    name.className = 'name';
    name.textContent = key.id;
    const state = this.document.createElement('span');
    state.className = 'state';
    caption.append(name, state);
    if (key.hasInspector) {
      const gear = this.document.createElement('button');
      gear.type = 'button';
      gear.className = 'gear';
      gear.textContent = '⚙';
      gear.setAttribute('aria-label', `Settings of key ${key.id}`);
      gear.addEventListener('click', () => this.select(key.id));
      caption.append(gear);
    }
    slot.replaceChildren(button, caption);
    this.forgetFlashes(key.id);
  }

  // An alert or an ok that came since the last drawing flashes its mark (the ok's when both came).
  flashNew(element, key) {
    const alertsSeen = this.alertsSeen.get(key.id);
    const oksSeen = this.oksSeen.get(key.id);
    this.alertsSeen.set(key.id, key.alerts);
    this.oksSeen.set(key.id, key.oks);
    if (alertsSeen !== undefined && key.alerts > alertsSeen) this.flash(element, 'alert', '⚠');
    if (oksSeen !== undefined && key.oks > oksSeen) this.flash(element, 'ok', '✓');
  }

  forgetFlashes(id) {
    this.alertsSeen.delete(id);
    this.oksSeen.delete(id);
  }

  flash(element, kind, text) {
    element.querySelectorAll('.alert, .ok').forEach((old) => old.remove());
    const mark = this.document.createElement('div');
    mark.className = kind;
    mark.setAttribute('role', 'img');
    mark.setAttribute('aria-label', kind);
    mark.textContent = text;
    element.append(mark);
    setTimeout(() => mark.remove(), ALERT_MS);
  }

  // Opens the key's inspector in the simulator and loads the bundle's page for it, handing it the
  // arguments the application gives an inspector.
  async select(id, what = 'Key') {
    if (id === this.selected) return;
    const answer = await this.post(`/keys/${encodeURIComponent(id)}/inspector`);
    this.selected = id;
    for (const slot of this.slots.values()) slot.classList.toggle('selected', slot.dataset.key === id);
    for (const slot of this.dialSlots) slot.classList.toggle('selected', slot.dataset.dial === id);
    const frame = this.document.createElement('iframe');
    frame.title = `Property inspector of ${what.toLowerCase()} ${id}`;
    frame.addEventListener('load', () => {
      const { port, uuid, registerEvent, info, actionInfo } = answer.launch;
      frame.contentWindow.connectElgatoStreamDeckSocket(port, uuid, registerEvent, info, actionInfo);
    }, { once: true });
    frame.src = answer.page;
    this.heading.textContent = `${what} ${id}`;
    this.panel.replaceChildren(this.heading, frame);
  }

  async post(path) {
    const response = await fetch(path, { method: 'POST' });
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    return response.status === 204 ? null : response.json();
  }
}

const page = new DeckPage(document);
new EventSource('/events').addEventListener('message', (event) => page.render(JSON.parse(event.data)));
