// The rich editor of the article body as a person uses it: headings, bold,
// a list, a link and a page break typed in the rich view are stored as the
// HTML the engine expects (two pages on the site); the HTML source view
// edits the same body; a body the rich view cannot hold (a table) opens as
// source and is stored unchanged; what a word processor pastes is cleaned;
// the media library's picker says so when the library is not there.
//   node editor.mjs BASE_URL SCREENSHOT_FOLDER   (the admin password in ORVO_PASSWORD)
import { check, fillBody, logInAsAdmin, runSteps, showSource } from './harness.mjs';

const kRun = Date.now().toString(36);
const kTitle = `Harbour evening ${kRun}`;
const kTableTitle = `Pier timetable ${kRun}`;
const kNewsEditor = '/admin/news/NewsAdd.asp?CategoryName=News&CategoryID=1';
const kLink = 'http://127.0.0.1/timetable';
const kTyped =
  '<h2>Harbour news</h2><p>The ferry <strong>runs late</strong> tonight.</p>' +
  '<ul><li>Deck one</li><li>Deck two</li></ul><ol><li>Board</li><li>Sail</li></ol>' +
  '<blockquote>Mind the gap</blockquote>' +
  `<p>See <a href="${kLink}">${kLink}</a></p>[qx:page]<p>Second page text.</p>`;
const kTable = '<table><tbody><tr><td>Pier</td><td>09:00</td></tr></tbody></table><p>Timetable above.</p>';
const kWordPaste =
  '<html xmlns:o="urn:schemas-microsoft-com:office:office"><head><style>p.MsoNormal{margin:0}</style></head><body>' +
  '<!--[if gte mso 9]><xml><o:OfficeDocumentSettings></o:OfficeDocumentSettings></xml><![endif]-->' +
  "<p class=MsoNormal style='mso-margin-top-alt:auto;mso-bidi-font-weight:bold'>Tide tables<o:p></o:p></p>" +
  '<script>window.pasted = 1</script>' +
  '<p class=MsoNormal onclick="window.clicked = 1">Harbour <b>open</b> <a href="javascript:alert(1)">late</a><o:p></o:p></p>' +
  '</body></html>';

async function logIn(t) {
  await logInAsAdmin(t);
}

async function openEditor(page, url) {
  await page.goto(url);
  await page.locator('#rich[data-ready]').waitFor({ state: 'attached' });
  return page.locator('#rich').getAttribute('data-ready');
}

const editorArea = (page) => page.locator('#rich .ql-editor');
const button = (page, name) => page.locator('#rich-toolbar').getByRole('button', { name, exact: true });

// Saves the editor's article and returns its id and public address, once live.
async function save(page) {
  await Promise.all([page.waitForURL(/Done\.asp/), page.locator('#save').click()]);
  const address = page.locator('[id^=done-address-]').first();
  const id = (await address.getAttribute('id')).replace('done-address-', '');
  await page.locator(`#done-${id} .publish-state[data-live="1"]`).waitFor({ timeout: 15000 });
  return { id, url: await address.getAttribute('href') };
}

const editUrl = (id) => `/admin/news/NewsAdd.asp?NewsID=${id}`;

// The toolbar's buttons have names, the rich area a label, and the
// textarea waits hidden as the field that is sent.
async function richView(t) {
  const { page } = t;
  check((await openEditor(page, t.url(kNewsEditor))) === 'rich', 'a new article does not open in the rich view');
  check(await page.locator('#Content').isHidden(), 'the textarea shows beside the rich view');
  const unnamed = await page.locator('#rich-toolbar button').evaluateAll((buttons) =>
    buttons.filter((b) => !(b.getAttribute('aria-label') || '').trim()).length);
  check(unnamed === 0, `${unnamed} toolbar buttons have no name`);
  const label = await editorArea(page).evaluate((area) => document.getElementById(area.getAttribute('aria-labelledby'))?.textContent);
  check(label === 'Body', `the rich area's label is ${label}`);
  check((await button(page, 'Page break').getAttribute('aria-keyshortcuts')) === 'Control+Enter', 'the page break names no shortcut');
}

// Typed with the toolbar and the shortcuts; the textarea follows every change.
async function typeRich(t) {
  const { page } = t;
  await page.getByLabel('Title', { exact: true }).fill(kTitle);
  await editorArea(page).click();
  await button(page, 'Heading').click();
  await page.keyboard.type('Harbour news');
  await page.keyboard.press('Enter');
  await page.keyboard.type('The ferry ');
  await page.keyboard.press('Control+b');
  await page.keyboard.type('runs late');
  await page.keyboard.press('Control+b');
  await page.keyboard.type(' tonight.');
  await page.keyboard.press('Enter');
  await button(page, 'Bulleted list').click();
  await page.keyboard.type('Deck one');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Deck two');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');  // an empty item ends the list
  await button(page, 'Numbered list').click();
  await page.keyboard.type('Board');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Sail');
  await page.keyboard.press('Enter');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Mind the gap');
  await button(page, 'Quote').click();
  await page.keyboard.press('Enter');
  await button(page, 'Paragraph').click();
  await page.keyboard.type('See ');
  page.once('dialog', (dialog) => dialog.accept(kLink));
  await button(page, 'Link').click();
  await page.keyboard.press('Control+Enter');
  await page.keyboard.type('Second page text.');
  const body = await page.locator('#Content').inputValue();
  check(body === kTyped, `the textarea holds ${body}`);
  check(await page.locator('#rich hr.qx-page').isVisible(), 'the page break shows no separator');
}

// Stored as typed; the page marker splits the article into two pages.
async function savedInPages(t) {
  const { page } = t;
  const saved = await save(page);
  t.state.article = saved;
  const site = await page.context().newPage();
  await site.goto(saved.url);
  check(await site.getByRole('heading', { name: 'Harbour news' }).isVisible(), 'page 1 lacks the heading');
  check((await site.getByText('Second page text.').count()) === 0, 'page 1 shows the second page');
  check((await site.locator('strong', { hasText: 'runs late' }).count()) === 1, 'page 1 lacks the bold words');
  await Promise.all([site.waitForURL((url) => url.href !== saved.url), site.getByRole('link', { name: '2', exact: true }).click()]);
  check(await site.getByText('Second page text.').isVisible(), `page 2 (${site.url()}) lacks its text`);
  await site.screenshot({ path: t.shot('page-2'), fullPage: true });
  await site.close();
  check((await openEditor(page, t.url(editUrl(saved.id)))) === 'rich', 'the stored body does not open in the rich view');
  const stored = await page.locator('#Content').inputValue();
  check(stored === kTyped, `the article stores ${stored}`);
}

// Edited as HTML, shown again in the rich view, stored with the change.
async function sourceRoundTrip(t) {
  const { page } = t;
  // Bold chosen with nothing typed yet is no part of the body.
  await editorArea(page).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Control+b');
  await button(page, 'HTML source').click();
  check(await page.locator('#Content').isVisible(), 'the source view shows no textarea');
  const shown = await page.locator('#Content').inputValue();
  check(shown === kTyped, `the source view shows ${shown}`);
  check((await button(page, 'HTML source').getAttribute('aria-pressed')) === 'true', 'the source button is not pressed');
  const area = page.locator('#Content');
  await area.fill((await area.inputValue()).replace('tonight', 'this evening'));
  await button(page, 'HTML source').click();
  check(await editorArea(page).getByText('runs late this evening.').isVisible(), 'the rich view lacks the source edit');
  await editorArea(page).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.type(' More.');
  await save(page);
  await openEditor(page, t.url(editUrl(t.state.article.id)));
  const stored = await page.locator('#Content').inputValue();
  const expected = kTyped.replace('tonight', 'this evening').replace('Second page text.', 'Second page text. More.');
  check(stored === expected, `after the source edit the article stores ${stored}`);
}

// A table is more than the rich view holds: the body opens as source with
// a note, is sent as it is, and the rich view is not forced on it.
async function tableKept(t) {
  const { page } = t;
  await openEditor(page, t.url(kNewsEditor));
  await page.getByLabel('Title', { exact: true }).fill(kTableTitle);
  await showSource(page);
  await page.locator('#Content').fill(kTable);
  const saved = await save(page);
  check((await openEditor(page, t.url(editUrl(saved.id)))) === 'source', 'a body with a table opens in the rich view');
  const note = await page.locator('#rich-note').textContent();
  check(await page.locator('#rich-note').isVisible() && note.includes('<table>'), `the note reads ${note}`);
  const first = await page.locator('#Content').inputValue();
  check(first.includes('<td>Pier</td>'), `the stored table reads ${first}`);
  page.once('dialog', (dialog) => dialog.dismiss());
  await button(page, 'HTML source').click();
  check(await page.locator('#Content').isVisible(), 'the rich view took the table though refused');
  await save(page);
  await openEditor(page, t.url(editUrl(saved.id)));
  const second = await page.locator('#Content').inputValue();
  check(second === first, `saved again the table body became ${second}`);
}

// Word's markup, its script and handlers go; the words and the bold stay.
async function pasteCleaned(t) {
  const { page } = t;
  await openEditor(page, t.url(kNewsEditor));
  await editorArea(page).click();
  await page.evaluate((html) => {
    const data = new DataTransfer();
    data.setData('text/html', html);
    data.setData('text/plain', 'Tide tables\nHarbour open late');
    const paste = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
    document.querySelector('#rich .ql-editor').dispatchEvent(paste);
  }, kWordPaste);
  const body = await page.locator('#Content').inputValue();
  for (const bad of ['o:p', 'mso-', 'Mso', '<script', 'onclick', 'javascript:', 'window.'])
    check(!body.includes(bad), `the pasted body keeps ${bad}: ${body}`);
  check(body.includes('Tide tables') && body.includes('Harbour <strong>open</strong>'), `the pasted body reads ${body}`);
  const ran = await page.evaluate(() => window.pasted || window.clicked || null);
  check(ran === null, 'the pasted script ran');
  // The cleaner itself, by the server's list: a table stays, a form goes.
  const cleaned = await page.locator('#rich').evaluate((holder) =>
    holder.cleanHtml('<table><tr><td style="mso-x:1;color:red">a</td></tr></table><form><input></form><font onclick="x">b</font>'));
  check(cleaned === '<table><tbody><tr><td style="color:red">a</td></tr></tbody></table><font>b</font>', `the cleaner gives ${cleaned}`);
}

// The picker asks the media library; without one it says so.
async function mediaPicker(t) {
  const { page } = t;
  await editorArea(page).click();
  await button(page, 'Image from the media library').click();
  const dialog = page.locator('#media-picker');
  await dialog.waitFor();
  await page.locator('#media-picker[data-state]').waitFor({ state: 'attached' });
  const state = await dialog.getAttribute('data-state');
  const status = await page.locator('#media-status').textContent();
  if (state === 'missing') check(status.includes('not available'), `the picker says ${status}`);
  else check(state === 'listed', `the picker's state is ${state}: ${status}`);
  await page.screenshot({ path: t.shot('picker'), fullPage: true });
  await page.locator('#media-close').click();
  check(await dialog.isHidden(), 'the picker does not close');
}

// Against the media library's JSON as the browser would get it (answered
// here, so that the picker is tested without the library): a picture with
// its alt goes in at once, one without asks for it and stores it first.
async function mediaInserted(t) {
  const { page } = t;
  const items = [
    { id: 7, src: '/UploadFiles/2027/crane.jpg', width: 1600, height: 900, alt: '', uses: 0,
      srcset: '/UploadFiles/2027/crane-320.jpg 320w, /UploadFiles/2027/crane-640.jpg 640w', sizes: '(max-width: 720px) 100vw, 720px' },
    { id: 8, src: '/UploadFiles/2027/boats.jpg', width: 640, height: 480, alt: 'Boats in the harbour', uses: 2,
      srcset: '/UploadFiles/2027/boats-320.jpg 320w', sizes: '100vw' },
  ];
  const posted = [];
  await page.route('**/admin/news/Media.asp**', (route) => {
    const request = route.request();
    if (request.method() === 'POST') posted.push(new URLSearchParams(request.postData()));
    const body = request.method() === 'POST' ? { ok: true } : { items };
    return route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify(body) });
  });
  await openEditor(page, t.url(kNewsEditor));
  await editorArea(page).click();
  await button(page, 'Image from the media library').click();
  await page.locator('#media-picker .media-item[data-id="8"]').click();
  check(await page.locator('#media-picker').isHidden(), 'the picker stays open after the choice');
  await button(page, 'Image from the media library').click();
  await page.locator('#media-picker .media-item[data-id="7"]').click();
  await page.getByLabel(/Describe the image/).fill('A crane on the quay');
  await page.screenshot({ path: t.shot('asks-alt') });
  await page.locator('#media-alt-insert').click();
  await page.locator('#media-picker').waitFor({ state: 'hidden' });
  await page.unroute('**/admin/news/Media.asp**');
  check(posted.length === 1 && posted[0].get('Action') === 'alt' && posted[0].get('MediaID') === '7' &&
    posted[0].get('Alt') === 'A crane on the quay' && posted[0].get('FormToken'), `the alt was posted as ${posted.map(String)}`);
  const body = await page.locator('#Content').inputValue();
  const expected =
    `<p><img src="${items[1].src}" alt="Boats in the harbour" width="640" height="480" srcset="${items[1].srcset}" sizes="100vw">` +
    `<img src="${items[0].src}" alt="A crane on the quay" width="1600" height="900" srcset="${items[0].srcset}" sizes="${items[0].sizes}"></p>`;
  check(sortedAttributes(body) === sortedAttributes(expected), `the pictures went in as ${body}`);
}

// Markup with each tag's attributes in name order.
function sortedAttributes(html) {
  return html.replace(/<(\w+)((?:\s+[\w-]+="[^"]*")*)\s*>/g, (tag, name, attributes) =>
    `<${name}${(attributes.match(/[\w-]+="[^"]*"/g) || []).sort().map((a) => ` ${a}`).join('')}>`);
}

// Pictures of the media library keep srcset, sizes and their size through
// the rich view, and an empty alt stays empty.
async function imagesKept(t) {
  const { page } = t;
  const pictures =
    '<p><img src="/UploadFiles/2027/quay.jpg" srcset="/UploadFiles/2027/quay-320.jpg 320w, /UploadFiles/2027/quay-640.jpg 640w" ' +
    'sizes="(max-width: 720px) 100vw, 720px" alt="The quay at dawn" width="1600" height="900"></p>' +
    '<p>Before <img src="/UploadFiles/2027/dot.png" alt=""> after</p>';
  await openEditor(page, t.url(kNewsEditor));
  await fillBody(page, pictures);
  const asked = [];
  page.on('dialog', (dialog) => { asked.push(dialog.message()); dialog.dismiss(); });
  await button(page, 'HTML source').click();
  check(asked.length === 0, `the rich view would change the pictures: ${asked}`);
  check(await editorArea(page).isVisible(), 'the pictures keep the source view');
  await editorArea(page).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Caption.');
  const body = await page.locator('#Content').inputValue();
  check(sortedAttributes(body) === sortedAttributes(`${pictures}<p>Caption.</p>`), `the pictures became ${body}`);
}

// Typing in the rich view reaches what reads the form: the pasted text,
// kept when the page was left, is offered back and restored into the rich
// view; the autosave posts new typing, the preview shows it.
async function autosaveAndPreview(t) {
  const { page } = t;
  await openEditor(page, t.url(kNewsEditor));
  await page.locator('#autosave-offer').waitFor({ timeout: 5000 });
  await page.locator('#autosave-restore').click();
  check(await editorArea(page).getByText('Tide tables').isVisible(), 'the restored text is not in the rich view');
  check(await page.locator('#Content').isHidden(), 'the restore left the rich view');
  await page.locator('#autosave').evaluate((el) => el.setAttribute('data-interval', '1'));
  await page.getByLabel('Title', { exact: true }).fill(`Autosaved ${kRun}`);
  const saved = page.waitForResponse((r) => r.url().endsWith('/admin/news/Autosave.asp') &&
    r.request().method() === 'POST' &&
    (new URLSearchParams(new URLSearchParams(r.request().postData()).get('Fields')).get('Content') || '').includes('in May.'),
  { timeout: 10000 });
  await editorArea(page).click();
  await page.keyboard.press('Control+End');
  await page.keyboard.press('Enter');
  await page.keyboard.type('Quay works end in May.');
  const fields = new URLSearchParams(new URLSearchParams((await saved).request().postData()).get('Fields'));
  const sent = fields.get('Content');
  check(sent.startsWith('<p>Tide tables</p>') && sent.endsWith('<p>Quay works end in May.</p>'), `the autosave sent ${sent}`);
  const [tab] = await Promise.all([page.context().waitForEvent('page'), page.locator('#preview').click()]);
  await tab.waitForLoadState();
  check(await tab.getByText('Quay works end in May.').isVisible(), 'the preview lacks the rich text');
  await tab.close();
}

const steps = [
  logIn,
  richView,
  typeRich,
  savedInPages,
  sourceRoundTrip,
  tableKept,
  pasteCleaned,
  mediaPicker,
  mediaInserted,
  imagesKept,
  autosaveAndPreview,
];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
