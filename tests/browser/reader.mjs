// The public site as a reader uses it, on a demo instance: an article page,
// its click and review counts, a review sent with its form, the search.
//   node reader.mjs BASE_URL SCREENSHOT_FOLDER
import { utimesSync } from 'node:fs';
import path from 'node:path';
import { check, runSteps } from './harness.mjs';

const kArticle = '/news/20261201/091500.htm';
const kTitle = 'City council approves the new library';
// Unique to the run, so that the review page shows this review alone.
const kReview = `The reading room by the river is a fine idea ${Date.now().toString(36)}`;

// The article page shows its view count and its review count from the scripts.
async function articlePage(t) {
  const { page } = t;
  await page.goto(t.url(kArticle));
  check((await page.locator('h1').innerText()) === kTitle, 'not the article page');
  const meta = await page.locator('.byline').innerText();
  check(/Read \d+ times/.test(meta), `no view count: ${meta}`);
  const reviews = await page.locator('a', { hasText: 'Reviews (' }).innerText();
  t.state.reviewsBefore = Number(reviews.match(/\d+/)[0]);
}

// A review sent with the article page's form shows on its review page.
async function sendReview(t) {
  const { page } = t;
  await page.locator('input[name=ReviewName]').fill('Reader <Ann>');
  await page.locator('textarea[name=ReviewContent]').fill(kReview);
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Send' }).click()]);
  check(/\/qx-091500-\d+\.htm$/.test(page.url()), `not a review page: ${page.url()}`);
  const item = page.locator('li', { hasText: kReview });
  check((await item.count()) === 1, 'the review is not on the review page');
  check((await item.locator('b').innerText()) === 'Reader <Ann>', 'the name is not shown as typed');
}

// Back on the article, the review count has grown by one.
async function reviewCounted(t) {
  const { page } = t;
  await page.goto(t.url(kArticle));
  const reviews = await page.locator('a', { hasText: 'Reviews (' }).innerText();
  check(Number(reviews.match(/\d+/)[0]) === t.state.reviewsBefore + 1, `the count reads ${reviews}`);
}

// The search box finds the article by part of a word, with the word marked.
async function search(t) {
  const { page } = t;
  await page.locator('input[name=keyword]').fill('librar');
  await Promise.all([page.waitForNavigation(), page.getByRole('button', { name: 'Search' }).click()]);
  const result = page.getByRole('link', { name: kTitle });
  check((await result.count()) === 1, 'the article is not found');
  check((await page.locator('mark').first().innerText()).toLowerCase() === 'librar', 'no word marked');
}

// A reader's browser keeps the pages it loaded. After the editor adds an
// article and refreshes its category, the reader who goes to the category
// again, by its link, sees the new list. The harness's page sends every
// request through a route, which turns the browser's cache off; this step
// has a context of its own, in which any other host meets a dead proxy.
async function refreshedCategory(t) {
  const title = `Harbour regatta moves to May ${Date.now().toString(36)}`;
  // Pages as a site has them that has run a while: written a day ago, old
  // enough for a browser to keep them for hours by its own guess.
  const dayAgo = new Date(Date.now() - 86400e3);
  for (const page of ['index.htm', 'sports/Index.htm'])
    utimesSync(path.join(process.env.ORVO_SITE_ROOT, page), dayAgo, dayAgo);
  const context = await t.browser.newContext({
    proxy: { server: 'http://127.0.0.1:9', bypass: '127.0.0.1' },
  });
  try {
    const reader = await context.newPage();
    const openSports = async () => {
      await reader.goto(t.url('/'));
      await Promise.all([reader.waitForNavigation(), reader.locator('a[href="/sports/index.htm"]').first().click()]);
      return reader.locator('body').innerText();
    };
    check(!(await openSports()).includes(title), 'the article is listed before it was added');

    const { page } = t;
    await page.goto(t.url('/admin/index.htm'));
    await page.locator('input[name=UserName]').fill('admin');
    await page.locator('input[name=UserPassword]').fill(t.password);
    await Promise.all([page.waitForNavigation(), page.locator('input[name=UserPassword]').press('Enter')]);
    const added = await page.evaluate(async (title) => {
      // Placement 2: the category's index page lists it.
      const form = new URLSearchParams({ result: 'ADD', CategoryID: '2', CategoryName: 'Sports', Title: title,
                                         Content: `<p>${title}</p>`, NewsRate: '2', Auditing: '1' });
      return (await fetch('/admin/news/NewsSave.asp', { method: 'POST', body: form })).text();
    }, title);
    check(added.includes('The article has been added.'), 'the article was not added');
    // The answer's "Refresh this category" button, as the editor clicks it.
    const refresh = added.match(/value="Refresh this category"[^>]*window\.location='([^']*)'/);
    check(refresh, 'the answer has no "Refresh this category" button');
    const refreshed = await page.evaluate(async (address) =>
      (await fetch(`/admin/news/${address.replaceAll('&amp;', '&')}`)).text(), refresh[1]);
    check(refreshed.includes('The pages of the category have been refreshed.'), 'the category was not refreshed');
    check((await openSports()).includes(title), 'the category page the reader sees is the old one');
    await reader.screenshot({ path: t.shot('reader'), fullPage: true });
  } finally {
    await context.close();
  }
}

const steps = [articlePage, sendReview, reviewCounted, search, refreshedCategory];

const [base, shots] = process.argv.slice(2);
process.exitCode = await runSteps(steps, { base, shots, password: process.env.ORVO_PASSWORD });
